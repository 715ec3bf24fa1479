#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace kr471 {

// MPEG-1 Layer II, one channel, through FFmpeg's own encoder. Samples go in at any size; whole
// frames come out as the bytes of the file.
class Mp2Encoder {
public:
    Mp2Encoder() = default;
    Mp2Encoder(const Mp2Encoder&) = delete;
    Mp2Encoder& operator=(const Mp2Encoder&) = delete;
    ~Mp2Encoder();

    // "" when the encoder is ready, else why not.
    QString Open(int sampleRate, int bitRateKbits);
    // Encodes what makes whole frames and appends their bytes to out.
    QString Add(const std::int16_t* samples, std::size_t count, QByteArray& out);
    // The last, silence-padded frame and what the encoder still holds.
    QString Finish(QByteArray& out);

private:
    QString EncodeFrame(const std::int16_t* samples, QByteArray& out);
    QString Drain(QByteArray& out);

    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::vector<std::int16_t> pending_;
    std::int64_t pts_ = 0;
};

} // namespace kr471
