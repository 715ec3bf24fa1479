#pragma once

#include <QString>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
}

namespace kr471 {

// FFmpeg's handles, each freed by its own free function when its owner goes.
struct AvFormatClose {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct AvCodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct AvFrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct AvPacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using AvFormatPtr = std::unique_ptr<AVFormatContext, AvFormatClose>;
using AvCodecPtr = std::unique_ptr<AVCodecContext, AvCodecFree>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameFree>;
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;

// FFmpeg's words for one of its error codes (a system error gives the system's text).
inline QString AvErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_make_error_string(text, sizeof text, code);
    return QString::fromLocal8Bit(text);
}

} // namespace kr471
