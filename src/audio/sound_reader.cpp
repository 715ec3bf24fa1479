/*
 * Pulls packets from a media file, decodes those of one audio stream and turns each decoded frame
 * into mono 16-bit samples. Open builds the FFmpeg chain step by step and must succeed before Read
 * is called. Read hands packets to Decode, Decode hands frames to Resample, and Resample appends
 * to the caller's vector. A failed conversion travels back through error_, while packets the
 * decoder refuses are only counted in damaged_.
 */
#include "audio/sound_reader.h"

#include <QFileInfo>
#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace kr471 {

namespace {

const QString Unreadable = QStringLiteral("not a sound file this program can read");

// Whether a RIFF (WAV) or IFF (AIFF) file is shorter than its header says. FFmpeg plays such a
// file to where it ends without a word, but a cut recording must not reach the card unnoticed.
bool ShorterThanHeader(const QString& path, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    if (head.size() < 12)
        return false;
    // Goes through quint8 first: where char is signed, 0xF0 would widen to 0xFFFFFFF0 and spoil
    // the bits of the other bytes.
    const auto byte = [&](int i) { return quint32(quint8(head[i])); };
    // RIFF stores its size lowest byte first, AIFF highest byte first. Any other file keeps 0 and
    // so is not called truncated.
    quint32 declared = 0;
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WAVE")
        declared = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
    else if (head.startsWith("FORM") && (head.mid(8, 4) == "AIFF" || head.mid(8, 4) == "AIFC"))
        declared = byte(7) | byte(6) << 8 | byte(5) << 16 | byte(4) << 24;
    // Writers that stream put 0 or the largest value there: no size is known then.
    if (declared < 4 || declared >= 0x7FFFFFFF)
        return false;
    // The size field leaves out the tag and itself, 8 bytes. In a RIFF file the hex bytes 24 08 00
    // 00 give 2084, so 2092 bytes are expected and a file of 2000 is short.
    return qint64(declared) + 8 > size;
}

} // namespace

SoundReader::~SoundReader() {
    Close();
}

void SoundReader::Close() {
    // Each call accepts null and sets its pointer back to null, so Close also works after an Open
    // that stopped halfway.
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    swr_free(&swr_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
}

QString SoundReader::Open(const QString& path, int sampleRate) {
    Close();
    sampleRate_ = sampleRate;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return QStringLiteral("the file does not exist");
    if (!info.isReadable())
        return QStringLiteral("the file cannot be read");
    fileSize_ = info.size();
    if (fileSize_ == 0)
        return QStringLiteral("the file is empty");
    if (ShorterThanHeader(path, fileSize_))
        return QStringLiteral("the file is truncated: it is shorter than its header says");

    if (avformat_open_input(&format_, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return Unreadable;
    if (avformat_find_stream_info(format_, nullptr) < 0)
        return Unreadable;
    const AVCodec* decoder = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream_ == AVERROR_STREAM_NOT_FOUND)
        return QStringLiteral("it holds no sound (no audio stream)");
    if (stream_ < 0 || !decoder)
        return QStringLiteral("its sound is in a form this program cannot decode");
    // The stream's own length is preferred and counts in time_base ticks: 441000 ticks of 1/44100
    // s make 10 s. The container's length, in microseconds, is the fallback; with neither,
    // statedSeconds_ stays negative.
    const AVStream* stream = format_->streams[stream_];
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        statedSeconds_ = double(stream->duration) * av_q2d(stream->time_base);
    else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
        statedSeconds_ = double(format_->duration) / AV_TIME_BASE;

    codec_ = avcodec_alloc_context3(decoder);
    if (!codec_ || avcodec_parameters_to_context(codec_, stream->codecpar) < 0 ||
        avcodec_open2(codec_, decoder, nullptr) < 0)
        return QStringLiteral("its sound is in a form this program cannot decode");
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!packet_ || !frame_)
        return QStringLiteral("out of memory");
    return {};
}

qint64 SoundReader::BytesRead() const {
    if (!format_ || !format_->pb)
        return 0;
    return std::clamp<qint64>(avio_tell(format_->pb), 0, fileSize_);
}

bool SoundReader::Read(std::vector<std::int16_t>& out) {
    if (ended_ || !format_)
        return false;
    for (;;) {
        const int read = av_read_frame(format_, packet_);
        if (read < 0) {
            // The end: what the decoder and the resampler still hold.
            ended_ = true;
            // A null packet puts the decoder into draining, so it gives up the frames it held
            // back. This must come before the resampler is emptied, as those frames still pass
            // through it.
            Decode(nullptr, out);
            if (swr_) {
                const int rest = swr_get_out_samples(swr_, 0);
                if (rest > 0) {
                    const std::size_t at = out.size();
                    out.resize(at + std::size_t(rest));
                    auto* dst = reinterpret_cast<std::uint8_t*>(out.data() + at);
                    const int got = swr_convert(swr_, &dst, rest, nullptr, 0);
                    out.resize(at + std::size_t(std::max(got, 0)));
                }
            }
            if (read != AVERROR_EOF && error_.isEmpty())
                error_ = QStringLiteral("the file cannot be read to its end");
            // The last samples go out with true; the next call finds ended_ set and returns false.
            return !out.empty();
        }
        const bool ours = packet_->stream_index == stream_;
        const bool decoded = ours ? Decode(packet_, out) : true;
        av_packet_unref(packet_);
        if (!decoded)
            return false;
        // True even if this packet gave no samples, as when the decoder wants more input or
        // refused it: an empty out does not mean the end.
        if (ours)
            return true;
    }
}

bool SoundReader::Decode(AVPacket* packet, std::vector<std::int16_t>& out) {
    const int sent = avcodec_send_packet(codec_, packet);
    if (sent < 0 && sent != AVERROR_EOF) {
        // A damaged packet: skip it, as players do; the caller judges how much was lost.
        ++damaged_;
        return true;
    }
    // One packet may give no frame, one or several. Taking them until EAGAIN leaves the decoder
    // ready for the next packet.
    for (;;) {
        const int got = avcodec_receive_frame(codec_, frame_);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return true;
        if (got < 0) {
            ++damaged_;
            return true;
        }
        Resample(frame_, out);
        av_frame_unref(frame_);
        if (!error_.isEmpty())
            return false;
    }
}

void SoundReader::Resample(const AVFrame* frame, std::vector<std::int16_t>& out) {
    // Made at the first frame, which tells the real format, rate and channels. A frame with only a
    // channel count gets the usual layout for it, so 2 channels count as stereo.
    if (!swr_) {
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        AVChannelLayout in{};
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels == 0)
            av_channel_layout_default(&in, std::max(frame->ch_layout.nb_channels, 1));
        else
            av_channel_layout_copy(&in, &frame->ch_layout);
        const int made =
            swr_alloc_set_opts2(&swr_, &mono, AV_SAMPLE_FMT_S16, sampleRate_, &in,
                                AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        if (made < 0 || swr_init(swr_) < 0) {
            error_ = QStringLiteral("its sound cannot be converted to one channel");
            return;
        }
    }
    // An upper bound that includes samples swr_ still holds, so out is grown first and cut to the
    // real count after. A frame of 1152 samples going from 48000 to 44100 Hz yields about 1058.
    const int room = swr_get_out_samples(swr_, frame->nb_samples);
    const std::size_t at = out.size();
    out.resize(at + std::size_t(std::max(room, 0)));
    auto* dst = reinterpret_cast<std::uint8_t*>(out.data() + at);
    const int got =
        swr_convert(swr_, &dst, room, const_cast<const std::uint8_t**>(frame->extended_data),
                    frame->nb_samples);
    if (got < 0) {
        out.resize(at);
        error_ = QStringLiteral("its sound cannot be converted to one channel");
        return;
    }
    out.resize(at + std::size_t(got));
}

} // namespace kr471
