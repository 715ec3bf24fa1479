/*
 * Declares an encoder that turns mono samples into MPEG Layer II bytes, used as one Open, then
 * Adds, then one Finish.
 */
#pragma once

#include "audio/codecs/av_handles.h"
#include "audio/sound_codecs.h"

namespace kr471 {

// SoundEncoder through FFmpeg's own MPEG-1 Layer II encoder.
class Mp2Encoder : public SoundEncoder {
public:
    Mp2Encoder() = default;
    Mp2Encoder(const Mp2Encoder&) = delete;
    Mp2Encoder& operator=(const Mp2Encoder&) = delete;

    QString Open(int sampleRate, int bitRateKbits) override;
    QString Add(const std::int16_t* samples, std::size_t count, QByteArray& out) override;
    QString Finish(QByteArray& out) override;

private:
    QString EncodeFrame(const std::int16_t* samples, QByteArray& out);
    QString Drain(QByteArray& out);

    AvCodecPtr codec_;
    AvFramePtr frame_;
    AvPacketPtr packet_;
    // Samples short of a whole frame, kept until the next Add or Finish.
    std::vector<std::int16_t> pending_;
    // Position of the next frame, in samples.
    std::int64_t pts_ = 0;
};

} // namespace kr471
