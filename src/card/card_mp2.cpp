#include "card/card_mp2.h"

#include <QStringList>
#include <array>

namespace kr471 {

namespace {

// Bit rates in kbit/s by index 1 to 14.
constexpr std::array<int, 15> LayerOneRates{0,   32,  64,  96,  128, 160, 192, 224,
                                            256, 288, 320, 352, 384, 416, 448};
constexpr std::array<int, 15> LayerTwoRates{0,   32,  48,  56,  64,  80,  96, 112,
                                            128, 160, 192, 224, 256, 320, 384};
// The indices the unit plays.
constexpr std::array<int, 4> PlayedRateIndices{4, 6, 8, 10};

QString Rate(bool layerOne, int index) {
    return QString::number((layerOne ? LayerOneRates : LayerTwoRates)[std::size_t(index)]);
}

QString BitRateText(bool layerOne, int index) {
    if (index == 0)
        return QStringLiteral("free format bit rate");
    if (index == 15)
        return QStringLiteral("invalid bit rate");
    return QStringLiteral("%1 kbit/s").arg(Rate(layerOne, index));
}

// The rates the unit plays in this layer, as the refusal names them.
QString PlayedRatesText(bool layerOne) {
    QStringList rates;
    for (int index : PlayedRateIndices)
        rates << Rate(layerOne, index);
    const QString last = rates.takeLast();
    return (layerOne ? QStringLiteral("Layer I at ") : QString()) +
           rates.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last +
           QStringLiteral(" kbit/s");
}

bool PlayedRate(int index) {
    for (int played : PlayedRateIndices)
        if (index == played)
            return true;
    return false;
}

// What a header that is not MPEG-1 layer I or II is instead; "" when it is one.
QString WhatItIs(const QByteArray& head) {
    if (head.startsWith("ID3"))
        return QStringLiteral("an ID3 tag stands before the first frame (an MP3 file?)");
    const auto b0 = quint8(head[0]);
    const auto b1 = quint8(head[1]);
    if (b0 != 0xFF || (b1 & 0xE0) != 0xE0)
        return QStringLiteral("not MPEG audio");
    const int version = (b1 >> 3) & 0x03; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved
    const int layer = (b1 >> 1) & 0x03;   // 3 layer I, 2 layer II, 1 layer III, 0 reserved
    if (version == 1 || layer == 0)
        return QStringLiteral("not MPEG-1 Layer I or II audio");
    if (layer == 1)
        return QStringLiteral("MPEG Layer III (MP3); the unit plays Layer II");
    if (version != 3)
        return QStringLiteral("MPEG-2 audio (half sampling frequency); the unit plays MPEG-1");
    return {};
}

} // namespace

QString CardMp2Refusal(const QByteArray& firstBytes) {
    if (firstBytes.size() < 4)
        return QStringLiteral("shorter than an MPEG audio frame header");
    if (const QString what = WhatItIs(firstBytes); !what.isEmpty())
        return what;
    const bool layerOne = (quint8(firstBytes[1]) & 0x06) == 0x06;
    const auto b2 = quint8(firstBytes[2]);
    const auto b3 = quint8(firstBytes[3]);
    // Every field that keeps the unit from playing it, not only the first: the user converts
    // once.
    QStringList reasons;
    if (const int rateIndex = b2 >> 4; !PlayedRate(rateIndex))
        reasons << QStringLiteral("bit rate %1; the unit plays %2")
                       .arg(BitRateText(layerOne, rateIndex), PlayedRatesText(layerOne));
    const int frequency = (b2 >> 2) & 0x03;
    if (frequency == 1)
        reasons << QStringLiteral("48 kHz; the unit plays 44.1 or 32 kHz");
    else if (frequency == 3)
        reasons << QStringLiteral("invalid sampling frequency; the unit plays 44.1 or 32 kHz");
    if ((b3 >> 6) != 3)
        reasons << QStringLiteral("stereo; the unit plays single-channel (mono) files only");
    return reasons.join(QStringLiteral(". "));
}

} // namespace kr471
