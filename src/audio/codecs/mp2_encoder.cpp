/*
 * Cuts a stream of mono 16-bit samples into encoder frames and appends the encoded bytes to the
 * caller's array. Open must succeed first, since the other methods rely on codec_; then come Add
 * calls of any size, and one Finish. Add keeps less than a frame in pending_ between calls.
 * EncodeFrame calls Drain after each frame, so the encoder's output is emptied before more input
 * goes in.
 */
#include "audio/codecs/mp2_encoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace kr471 {

namespace {

QString EncoderFailure(int code) {
    return QStringLiteral("the MPEG Layer II encoder failed: ") + AvErrorText(code);
}

} // namespace

QString Mp2Encoder::Open(int sampleRate, int bitRateKbits) {
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!encoder)
        return QStringLiteral("this FFmpeg has no MPEG Layer II encoder");
    codec_.reset(avcodec_alloc_context3(encoder));
    frame_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    pending_.clear();
    pts_ = 0;
    if (!codec_ || !frame_ || !packet_)
        return AvErrorText(AVERROR(ENOMEM));
    codec_->sample_rate = sampleRate;
    codec_->bit_rate = std::int64_t(bitRateKbits) * 1000;
    codec_->sample_fmt = AV_SAMPLE_FMT_S16;
    // One tick per sample, so pts_ counts samples.
    codec_->time_base = AVRational{1, sampleRate};
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    av_channel_layout_copy(&codec_->ch_layout, &mono);
    if (const int failed = avcodec_open2(codec_.get(), encoder, nullptr); failed < 0)
        return EncoderFailure(failed);
    // avcodec_open2 sets frame_size, so the frame can only be shaped after it; av_frame_get_buffer
    // in turn needs these fields to know how much to allocate.
    frame_->nb_samples = codec_->frame_size;
    frame_->format = AV_SAMPLE_FMT_S16;
    frame_->sample_rate = sampleRate;
    av_channel_layout_copy(&frame_->ch_layout, &mono);
    if (const int failed = av_frame_get_buffer(frame_.get(), 0); failed < 0)
        return AvErrorText(failed);
    return {};
}

// With frames of 1152 samples, 1000 pending and 2000 new ones: 152 complete the pending frame,
// 1152 are encoded straight from the input and 696 wait in pending_.
QString Mp2Encoder::Add(const std::int16_t* samples, std::size_t count, QByteArray& out) {
    const auto size = std::size_t(codec_->frame_size);
    std::size_t used = 0;
    if (!pending_.empty()) {
        const std::size_t take = std::min(size - pending_.size(), count);
        pending_.insert(pending_.end(), samples, samples + take);
        used = take;
        if (pending_.size() < size)
            return {};
        if (QString failed = EncodeFrame(pending_.data(), out); !failed.isEmpty())
            return failed;
        pending_.clear();
    }
    for (; count - used >= size; used += size)
        if (QString failed = EncodeFrame(samples + used, out); !failed.isEmpty())
            return failed;
    pending_.assign(samples + used, samples + count);
    return {};
}

QString Mp2Encoder::Finish(QByteArray& out) {
    if (!pending_.empty()) {
        pending_.resize(std::size_t(codec_->frame_size), 0);
        if (QString failed = EncodeFrame(pending_.data(), out); !failed.isEmpty())
            return failed;
        pending_.clear();
    }
    // A null frame tells the encoder that no more input comes: it releases what it holds and takes
    // no further frames until Open makes a new one.
    if (const int failed = avcodec_send_frame(codec_.get(), nullptr); failed < 0)
        return EncoderFailure(failed);
    return Drain(out);
}

QString Mp2Encoder::EncodeFrame(const std::int16_t* samples, QByteArray& out) {
    // The encoder may still hold a reference to the last frame's buffer; the frame then gets its
    // own copy, so that the memcpy cannot change samples still in use.
    if (const int failed = av_frame_make_writable(frame_.get()); failed < 0)
        return AvErrorText(failed);
    std::memcpy(frame_->data[0], samples, std::size_t(codec_->frame_size) * sizeof(std::int16_t));
    frame_->pts = pts_;
    pts_ += codec_->frame_size;
    if (const int failed = avcodec_send_frame(codec_.get(), frame_.get()); failed < 0)
        return EncoderFailure(failed);
    return Drain(out);
}

QString Mp2Encoder::Drain(QByteArray& out) {
    for (;;) {
        const int got = avcodec_receive_packet(codec_.get(), packet_.get());
        // EAGAIN means that more input is needed, the usual end after a frame; EOF comes once the
        // encoder is drained in Finish.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return {};
        if (got < 0)
            return EncoderFailure(got);
        out.append(reinterpret_cast<const char*>(packet_->data), packet_->size);
        av_packet_unref(packet_.get());
    }
}

} // namespace kr471
