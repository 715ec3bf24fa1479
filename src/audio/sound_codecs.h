#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <memory>
#include <vector>

namespace kr471 {

// What the converter needs of FFmpeg and libebur128. They live in a module of their own
// (libkr471_sound.so), loaded on the first conversion, so that a start of the window or of a
// command that converts nothing loads none of those libraries.

// Reads any sound file FFmpeg knows and hands out its sound mixed down to one channel and
// resampled, as 16-bit samples, a packet's worth at a time. Open may be called again after a
// read, also one that failed: it starts afresh.
class SoundDecoder {
public:
    virtual ~SoundDecoder() = default;
    // Opens the file; "" when it can be read, else why not, in words for the user.
    virtual QString Open(const QString& path, int sampleRate) = 0;
    // Appends the next samples to out; false once the sound has ended or failed (see Error).
    virtual bool Read(std::vector<std::int16_t>& out) = 0;
    // Why reading stopped early; "" when the sound simply ended.
    virtual QString Error() const = 0;
    // The length the file says it has, in seconds; negative when it does not say.
    virtual double StatedSeconds() const = 0;
    // How far through the file's bytes the reading is.
    virtual qint64 BytesRead() const = 0;
    // Packets the decoder refused: a damaged file.
    virtual int DamagedPackets() const = 0;
};

// MPEG-1 Layer II, one channel. Samples go in at any size; whole frames come out as the bytes
// of the file.
class SoundEncoder {
public:
    virtual ~SoundEncoder() = default;
    // "" when the encoder is ready, else why not.
    virtual QString Open(int sampleRate, int bitRateKbits) = 0;
    // Encodes what makes whole frames and appends their bytes to out.
    virtual QString Add(const std::int16_t* samples, std::size_t count, QByteArray& out) = 0;
    // The last, silence-padded frame and what the encoder still holds.
    virtual QString Finish(QByteArray& out) = 0;
};

// The loudness of one channel (EBU R128) and the gain that brings it to the common target.
class LoudnessMeter {
public:
    // Speech through a loudspeaker: louder than broadcast's -23 LUFS, as spoken-word media are.
    static constexpr double TargetLufs = -16.0;
    // The gain never lifts the loudest sample above this, so levelling never clips.
    static constexpr double PeakCeilingDb = -1.0;

    virtual ~LoudnessMeter() = default;
    virtual void Add(const std::vector<std::int16_t>& samples) = 0;
    // The factor to multiply the samples by; 1 for silence or a sound too short to measure.
    virtual double Gain() const = 0;
};

class SoundCodecs {
public:
    virtual ~SoundCodecs() = default;
    virtual std::unique_ptr<SoundDecoder> NewDecoder() = 0;
    virtual std::unique_ptr<SoundEncoder> NewEncoder() = 0;
    virtual std::unique_ptr<LoudnessMeter> NewLoudnessMeter(int sampleRate) = 0;
};

// What the module and the program must agree on; a module of another version is not used.
constexpr int SoundCodecsVersion = 1;

// The codecs, the module loaded on the first call (from any thread); nullptr when it cannot be
// loaded, and why in *error.
SoundCodecs* LoadSoundCodecs(QString* error);

} // namespace kr471
