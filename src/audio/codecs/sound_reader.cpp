/*
 * Opens a sound file, decodes its best audio stream and hands out mono 16-bit samples at the rate
 * asked for. Open finds the stream and its decoder; Read then takes one packet of that stream
 * through Decode and Resample, and at the end Flush brings out what is left. Damaged packets are
 * only counted, while an error that stops reading is kept in error_. Read answers false both at
 * the end and after an error, so the caller needs Error() to tell them apart.
 */
#include "audio/codecs/sound_reader.h"

#include <QFile>
#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace kr471 {

namespace {

const QString Unreadable = QStringLiteral("not a sound file this program can read");

// Whether FFmpeg's answer to opening a file means that it found no sound format in it, rather
// than that the file could not be read.
bool NotSound(int code) {
    return code == AVERROR_INVALIDDATA || code == AVERROR(EINVAL) ||
           code == AVERROR_DEMUXER_NOT_FOUND;
}

QString CannotDecode() {
    return QStringLiteral("its sound is in a form this program cannot decode");
}

// Whether a RIFF (WAV) or IFF (AIFF) file is shorter than its header says. FFmpeg plays such a
// file to where it ends without a word, but a cut recording must not reach the card unnoticed.
bool ShorterThanHeader(const QString& path, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    if (head.size() < 12)
        return false;
    // Through quint8 first: where char is signed, a byte from 0x80 up would otherwise fill the
    // higher bits with ones. RIFF stores the lowest byte first, AIFF the highest: 24 08 00 00 in a
    // WAV is 0x0824 = 2084, so the file must have at least 2092 bytes.
    const auto byte = [&](int i) { return quint32(quint8(head[i])); };
    quint32 declared = 0;
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WAVE")
        declared = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
    else if (head.startsWith("FORM") && (head.mid(8, 4) == "AIFF" || head.mid(8, 4) == "AIFC"))
        declared = byte(7) | byte(6) << 8 | byte(5) << 16 | byte(4) << 24;
    // Writers that stream put 0 or the largest value there: no size is known then.
    if (declared < 4 || declared >= 0x7FFFFFFF)
        return false;
    // The size counts what follows its own eight bytes of name and size.
    return qint64(declared) + 8 > size;
}

} // namespace

// Back to the state of a new reader, so that nothing of the last file, such as its error or damage
// count, shows after another Open. sampleRate_ stays, as Open sets it right after.
void SoundReader::Close() {
    frame_.reset();
    packet_.reset();
    swr_.reset();
    codec_.reset();
    format_.reset();
    stream_ = -1;
    statedSeconds_ = -1;
    fileSize_ = 0;
    damaged_ = 0;
    ended_ = false;
    error_.clear();
}

QString SoundReader::Open(const QString& path, int sampleRate) {
    Close();
    sampleRate_ = sampleRate;
    // The caller has checked that a regular file is there; its size is what progress counts.
    fileSize_ = QFile(path).size();
    if (fileSize_ == 0)
        return QStringLiteral("the file is empty");
    if (ShorterThanHeader(path, fileSize_))
        return QStringLiteral("the file is truncated: it is shorter than its header says");

    AVFormatContext* opened = nullptr;
    if (const int failed =
            avformat_open_input(&opened, QFile::encodeName(path).constData(), nullptr, nullptr);
        failed < 0)
        return NotSound(failed) ? Unreadable
                                : QStringLiteral("the file cannot be read: ") + AvErrorText(failed);
    // Owned only from here: on failure avformat_open_input has freed the context itself.
    format_.reset(opened);
    if (avformat_find_stream_info(format_.get(), nullptr) < 0)
        return Unreadable;
    const AVCodec* decoder = nullptr;
    stream_ = av_find_best_stream(format_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream_ == AVERROR_STREAM_NOT_FOUND)
        return QStringLiteral("it holds no sound (no audio stream)");
    if (stream_ < 0 || !decoder)
        return CannotDecode();
    const AVStream* stream = format_->streams[stream_];
    // The stream counts in its own time base: 441000 ticks of 1/44100 s are 10 s. The container's
    // length, in AV_TIME_BASE units, is the second choice; with neither, statedSeconds_ stays -1.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        statedSeconds_ = double(stream->duration) * av_q2d(stream->time_base);
    else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
        statedSeconds_ = double(format_->duration) / AV_TIME_BASE;

    codec_.reset(avcodec_alloc_context3(decoder));
    if (!codec_ || avcodec_parameters_to_context(codec_.get(), stream->codecpar) < 0)
        return CannotDecode();
    if (const int failed = avcodec_open2(codec_.get(), decoder, nullptr); failed < 0)
        return CannotDecode() + QStringLiteral(" (") + AvErrorText(failed) + u')';
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    if (!packet_ || !frame_)
        return AvErrorText(AVERROR(ENOMEM));
    return {};
}

qint64 SoundReader::BytesRead() const {
    if (!format_ || !format_->pb)
        return 0;
    // How far the demuxer has read, which can run ahead of the samples handed out; a negative
    // error code becomes 0.
    return std::clamp<qint64>(avio_tell(format_->pb), 0, fileSize_);
}

// Appends to out without clearing it. True does not promise new samples: the packet may be
// damaged, or the decoder may need more input first.
bool SoundReader::Read(std::vector<std::int16_t>& out) {
    if (ended_ || !format_ || !error_.isEmpty())
        return false;
    for (;;) {
        const int read = av_read_frame(format_.get(), packet_.get());
        if (read < 0) {
            // The last samples are still handed out with true, even when reading broke off with an
            // error; the next call then answers false. An error already set by Flush is kept.
            ended_ = true;
            Flush(out);
            if (read != AVERROR_EOF && error_.isEmpty())
                error_ = QStringLiteral("the file cannot be read to its end: ") + AvErrorText(read);
            return !out.empty();
        }
        // Packets of other streams, such as a cover picture, are dropped and the loop goes on.
        const bool ours = packet_->stream_index == stream_;
        const bool decoded = ours ? Decode(packet_.get(), out) : true;
        av_packet_unref(packet_.get());
        if (!decoded)
            return false;
        if (ours)
            return true;
    }
}

// At the end: what the decoder and the resampler still hold.
void SoundReader::Flush(std::vector<std::int16_t>& out) {
    // A null packet makes the decoder give out its delayed frames.
    Decode(nullptr, out);
    if (!swr_)
        return;
    // An upper bound of what the resampler holds back; out grows by it and is then cut to what
    // really came.
    const int rest = swr_get_out_samples(swr_.get(), 0);
    if (rest <= 0)
        return;
    const std::size_t at = out.size();
    out.resize(at + std::size_t(rest));
    auto* dst = reinterpret_cast<std::uint8_t*>(out.data() + at);
    const int got = swr_convert(swr_.get(), &dst, rest, nullptr, 0);
    out.resize(at + std::size_t(std::max(got, 0)));
}

// False only when error_ is set. A packet can give no frame, one or several, so frames are taken
// until the decoder wants more input or is at its end.
bool SoundReader::Decode(AVPacket* packet, std::vector<std::int16_t>& out) {
    const int sent = avcodec_send_packet(codec_.get(), packet);
    if (sent < 0 && sent != AVERROR_EOF) {
        // A damaged packet: skip it, as players do; the caller judges how much was lost.
        ++damaged_;
        return true;
    }
    for (;;) {
        const int got = avcodec_receive_frame(codec_.get(), frame_.get());
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            return true;
        if (got < 0) {
            ++damaged_;
            return true;
        }
        Resample(frame_.get(), out);
        av_frame_unref(frame_.get());
        if (!error_.isEmpty())
            return false;
    }
}

void SoundReader::Resample(const AVFrame* frame, std::vector<std::int16_t>& out) {
    const auto failed = [&](int code) {
        error_ =
            QStringLiteral("its sound cannot be converted to one channel: ") + AvErrorText(code);
    };
    // Made at the first decoded frame, because the input format, rate and layout are taken from
    // it.
    if (!swr_) {
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        AVChannelLayout in{};
        // A file may give a channel count without saying which channel is which. The default
        // layout for that count is taken then: 2 becomes stereo, and 0 is treated as mono.
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels == 0)
            av_channel_layout_default(&in, std::max(frame->ch_layout.nb_channels, 1));
        else
            av_channel_layout_copy(&in, &frame->ch_layout);
        SwrContext* made = nullptr;
        int code =
            swr_alloc_set_opts2(&made, &mono, AV_SAMPLE_FMT_S16, sampleRate_, &in,
                                AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        swr_.reset(made);
        if (code >= 0)
            code = swr_init(swr_.get());
        if (code < 0) {
            // Flush takes a set swr_ as ready for use, so one that failed to start must not stay.
            swr_.reset();
            return failed(code);
        }
    }
    // Again an upper bound: 1024 samples at 48000 Hz become about 941 at 44100 Hz, plus what the
    // resampler held from before.
    const int room = swr_get_out_samples(swr_.get(), frame->nb_samples);
    const std::size_t at = out.size();
    out.resize(at + std::size_t(std::max(room, 0)));
    auto* dst = reinterpret_cast<std::uint8_t*>(out.data() + at);
    // Planar sound with more than eight channels has more planes than data can point to, hence
    // extended_data.
    const int got =
        swr_convert(swr_.get(), &dst, room, const_cast<const std::uint8_t**>(frame->extended_data),
                    frame->nb_samples);
    if (got < 0) {
        out.resize(at);
        return failed(got);
    }
    out.resize(at + std::size_t(got));
}

} // namespace kr471
