#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace kr471 {

// Reads any sound file FFmpeg knows and hands out its sound mixed down to one channel and
// resampled, as 16-bit samples, a packet's worth at a time.
class SoundReader {
public:
    SoundReader() = default;
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;
    ~SoundReader();

    // Opens the file; "" when it can be read, else why not, in words for the user.
    QString Open(const QString& path, int sampleRate);
    // Appends the next samples to out; false once the sound has ended or failed (see Error).
    bool Read(std::vector<std::int16_t>& out);
    // Why reading stopped early; "" when the sound simply ended.
    QString Error() const { return error_; }

    // The length the file says it has, in seconds; negative when it does not say.
    double StatedSeconds() const { return statedSeconds_; }
    qint64 FileSize() const { return fileSize_; }
    qint64 BytesRead() const;
    // Packets the decoder refused: a damaged file.
    int DamagedPackets() const { return damaged_; }

private:
    bool Decode(AVPacket* packet, std::vector<std::int16_t>& out);
    void Resample(const AVFrame* frame, std::vector<std::int16_t>& out);
    void Close();

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    int sampleRate_ = 0;
    double statedSeconds_ = -1;
    qint64 fileSize_ = 0;
    int damaged_ = 0;
    bool ended_ = false;
    QString error_;
};

} // namespace kr471
