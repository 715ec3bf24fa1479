#pragma once

#include <QByteArray>
#include <QString>

namespace kr471 {

// The MPEG audio frames of a sentence file, counted header by header, so that a variable bit
// rate is counted as exactly as a constant one.
struct Mp2Frames {
    qint64 Frames = 0;       // whole frames
    int SamplesPerFrame = 0; // 384 for Layer I, 1,152 for Layer II
    int SampleRate = 0;      // in Hz
    qint64 End = 0;          // where the last whole frame ends: what a player gets to hear
    bool VariableRate = false;
    QString Refusal; // why the unit does not play the file; "" when it does

    // Frames, samples and rate are counted also for a file the unit refuses.
    qint64 Samples() const { return Frames * SamplesPerFrame; }
    bool Plays() const { return Refusal.isEmpty(); }
};

// Reads the frames of a whole file. The first header is judged as the card write judges it
// (CardMp2Refusal); every later one must be a header of the same layer, sampling frequency and
// channel mode with a bit rate of its table (no free format), else the file is refused and
// counted up to there. A last frame cut short is not counted, and an ID3v1 tag at the end is
// passed over.
Mp2Frames CountMp2Frames(const QByteArray& bytes);

} // namespace kr471
