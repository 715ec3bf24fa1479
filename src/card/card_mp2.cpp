/*
 * Judges an MPEG audio file by its first four bytes and answers with the first reason the unit
 * would refuse it. The tests go from sync and layer to bit rate, sampling frequency and channel
 * mode. The rate tables only serve to word a refusal.
 */
#include "card/card_mp2.h"

#include <array>

namespace kr471 {

namespace {

// Bit rates in kbit/s by index 1 to 14.
constexpr std::array<int, 15> LayerOneRates{0,   32,  64,  96,  128, 160, 192, 224,
                                            256, 288, 320, 352, 384, 416, 448};
constexpr std::array<int, 15> LayerTwoRates{0,   32,  48,  56,  64,  80,  96, 112,
                                            128, 160, 192, 224, 256, 320, 384};

QString BitRateText(bool layerOne, int index) {
    if (index == 0)
        return QStringLiteral("free format bit rate");
    if (index == 15)
        return QStringLiteral("invalid bit rate");
    const int rate = (layerOne ? LayerOneRates : LayerTwoRates)[std::size_t(index)];
    return QStringLiteral("%1 kbit/s").arg(rate);
}

} // namespace

QString CardMp2Refusal(const QByteArray& firstBytes) {
    if (firstBytes.size() < 4)
        return QStringLiteral("shorter than an MPEG audio frame header");
    const auto b0 = quint8(firstBytes[0]);
    const auto b1 = quint8(firstBytes[1]);
    const auto b2 = quint8(firstBytes[2]);
    const auto b3 = quint8(firstBytes[3]);
    // The mask covers the last four sync bits, the MPEG-1 bit and the upper layer bit: 0xFD (Layer
    // II) passes, 0xFB (Layer III) gives 0xF8 and is refused.
    if (b0 != 0xFF || (b1 & 0xFC) != 0xFC)
        return QStringLiteral("not MPEG-1 Layer I or II audio");
    const int rateIndex = b2 >> 4;
    if (rateIndex != 4 && rateIndex != 6 && rateIndex != 8 && rateIndex != 10) {
        const bool layerOne = (b1 & 0x06) == 0x06;
        return QStringLiteral("bit rate %1; the unit plays 64, 96, 128 or 192 kbit/s")
            .arg(BitRateText(layerOne, rateIndex));
    }
    const int frequency = (b2 >> 2) & 0x03;
    if (frequency == 1)
        return QStringLiteral("48 kHz; the unit plays 44.1 or 32 kHz");
    if (frequency == 3)
        return QStringLiteral("invalid sampling frequency; the unit plays 44.1 or 32 kHz");
    // Mode 3 is mono; stereo, joint stereo and dual channel (0 to 2) share this text.
    if ((b3 >> 6) != 3)
        return QStringLiteral("stereo; the unit plays single-channel (mono) files only");
    return {};
}

} // namespace kr471
