/*
 * Declares a reader that decodes one file at a time and keeps its FFmpeg handles, counters and
 * error until the next Open.
 */
#pragma once

#include "audio/codecs/av_handles.h"
#include "audio/sound_codecs.h"

namespace kr471 {

// SoundDecoder through FFmpeg's demuxers, decoders and resampler.
class SoundReader : public SoundDecoder {
public:
    SoundReader() = default;
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    QString Open(const QString& path, int sampleRate) override;
    bool Read(std::vector<std::int16_t>& out) override;
    QString Error() const override { return error_; }
    double StatedSeconds() const override { return statedSeconds_; }
    qint64 BytesRead() const override;
    int DamagedPackets() const override { return damaged_; }

private:
    bool Decode(AVPacket* packet, std::vector<std::int16_t>& out);
    void Resample(const AVFrame* frame, std::vector<std::int16_t>& out);
    void Flush(std::vector<std::int16_t>& out);
    void Close();

    AvFormatPtr format_;
    AvCodecPtr codec_;
    // Empty until the first frame is decoded.
    SwrPtr swr_;
    AvPacketPtr packet_;
    AvFramePtr frame_;
    int stream_ = -1;
    int sampleRate_ = 0;
    // Stays -1 when the file states no length.
    double statedSeconds_ = -1;
    qint64 fileSize_ = 0;
    int damaged_ = 0;
    bool ended_ = false;
    // Once set, later calls of Read answer false until the next Open.
    QString error_;
};

} // namespace kr471
