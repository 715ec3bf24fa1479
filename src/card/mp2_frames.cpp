#include "card/mp2_frames.h"

#include "card/card_mp2.h"

#include <array>

namespace kr471 {

namespace {

// Bit rates in kbit/s by index; 0 is free format, 15 invalid.
constexpr std::array<int, 16> LayerOneRates{0,   32,  64,  96,  128, 160, 192, 224,
                                            256, 288, 320, 352, 384, 416, 448, 0};
constexpr std::array<int, 16> LayerTwoRates{0,   32,  48,  56,  64,  80,  96,  112,
                                            128, 160, 192, 224, 256, 320, 384, 0};
constexpr std::array<int, 4> SampleRates{44100, 48000, 32000, 0};
constexpr qint64 Id3v1Size = 128;

struct Header {
    bool layerOne = false;
    int rateIndex = 0;
    int frequencyIndex = 0;
    int mode = 0;
    bool padding = false;
};

// The caller makes sure that four bytes lie at this offset. Unusable rate and frequency indices
// are passed on as they are, for the caller to turn down.
bool ReadHeader(const QByteArray& bytes, qint64 at, Header& header) {
    const auto b1 = quint8(bytes[at + 1]);
    const auto b2 = quint8(bytes[at + 2]);
    // Sync, MPEG-1, layer I or II.
    if (quint8(bytes[at]) != 0xFF || (b1 & 0xFC) != 0xFC)
        return false;
    // Layer bits 11 mean Layer I; the mask above lets only 10, Layer II, through besides.
    header.layerOne = (b1 & 0x06) == 0x06;
    header.rateIndex = b2 >> 4;
    header.frequencyIndex = (b2 >> 2) & 0x03;
    header.padding = (b2 & 0x02) != 0;
    header.mode = quint8(bytes[at + 3]) >> 6;
    return true;
}

qint64 FrameBytes(const Header& h) {
    const int rate = SampleRates[std::size_t(h.frequencyIndex)];
    if (h.layerOne)
        return (12LL * LayerOneRates[std::size_t(h.rateIndex)] * 1000 / rate + h.padding) * 4;
    return 144LL * LayerTwoRates[std::size_t(h.rateIndex)] * 1000 / rate + h.padding;
}

QString At(qint64 frame, qint64 offset) {
    return QStringLiteral("frame %1 (byte %2)").arg(frame + 1).arg(offset);
}

} // namespace

Mp2Frames CountMp2Frames(const QByteArray& bytes) {
    Mp2Frames result;
    result.Refusal = CardMp2Refusal(bytes.left(4));
    Header first;
    // Frames are counted also where the unit refuses the file, so that what it is can be told;
    // a first header without a frame length of its own ends the count there.
    if (bytes.size() < 4 || !ReadHeader(bytes, 0, first) || first.rateIndex == 0 ||
        first.rateIndex == 15 || first.frequencyIndex == 3) {
        if (result.Refusal.isEmpty())
            result.Refusal = QStringLiteral("no MPEG audio frame length");
        return result;
    }
    result.SamplesPerFrame = first.layerOne ? 384 : 1152;
    result.SampleRate = SampleRates[std::size_t(first.frequencyIndex)];
    const qint64 size = bytes.size();
    qint64 at = 0;
    QString broken;
    while (size - at >= 4) {
        // Must come before the header check, which would report the tag as a broken frame. Only a
        // tag that fills exactly the last 128 bytes is passed over.
        if (size - at == Id3v1Size && bytes.mid(at, 3) == "TAG")
            break;
        Header h;
        if (!ReadHeader(bytes, at, h)) {
            broken = QStringLiteral("no MPEG audio frame header at %1").arg(At(result.Frames, at));
            break;
        }
        if (h.layerOne != first.layerOne || h.frequencyIndex != first.frequencyIndex ||
            h.mode != first.mode) {
            broken =
                QStringLiteral("%1 changes the layer, the sampling frequency or the channel mode")
                    .arg(At(result.Frames, at));
            break;
        }
        if (h.rateIndex == 0 || h.rateIndex == 15) {
            broken = QStringLiteral("%1 has %2")
                         .arg(At(result.Frames, at), h.rateIndex == 0
                                                         ? QStringLiteral("a free format bit rate")
                                                         : QStringLiteral("an invalid bit rate"));
            break;
        }
        // The checks above leave a usable rate and frequency, so the length is positive and the
        // loop moves on.
        const qint64 length = FrameBytes(h);
        if (length > size - at)
            break; // cut short: a player cannot decode it whole
        if (h.rateIndex != first.rateIndex)
            result.VariableRate = true;
        ++result.Frames;
        at += length;
    }
    result.End = at;
    if (result.Refusal.isEmpty())
        result.Refusal = broken;
    // Reached, for example, when the very first frame is cut short: the loop then ends without a
    // broken header.
    if (result.Refusal.isEmpty() && result.Frames == 0)
        result.Refusal = QStringLiteral("holds no whole MPEG audio frame");
    return result;
}

} // namespace kr471
