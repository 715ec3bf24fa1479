#include "audio/card_sound_check.h"

#include "card/card_mp2.h"

#include <QFile>
#include <QStringList>

namespace kr471 {

namespace {

// What a refused header is instead, where the frame test only says what it is not.
QString WhatItIs(const QByteArray& head) {
    if (head.startsWith("ID3"))
        return QStringLiteral("an ID3 tag stands before the first frame (an MP3 file?)");
    const auto b0 = quint8(head[0]);
    const auto b1 = quint8(head[1]);
    if (b0 != 0xFF || (b1 & 0xE0) != 0xE0)
        return QStringLiteral("not MPEG audio");
    const int version = (b1 >> 3) & 0x03; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int layer = (b1 >> 1) & 0x03;   // 3 layer I, 2 layer II, 1 layer III
    if (layer == 1)
        return QStringLiteral("MPEG Layer III (MP3); the unit plays Layer II");
    if (version != 3)
        return QStringLiteral("MPEG-2 audio (half sampling frequency); the unit plays MPEG-1");
    return {};
}

} // namespace

QString CardSoundRefusal(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the file cannot be read: ") + file.errorString();
    const QByteArray head = file.read(4);
    const QString refusal = CardMp2Refusal(head);
    if (refusal.isEmpty() || head.size() < 4)
        return refusal;
    const QString what = WhatItIs(head);
    if (!what.isEmpty())
        return what;
    // Every field that keeps the unit from playing it, not only the first: each field is judged
    // alone, in a header whose other fields are ones the unit plays.
    const auto b1 = char(head[1]);
    const auto b2 = quint8(head[2]);
    const QByteArray alone[] = {
        QByteArray{"\xFF"} + b1 + char(b2 & 0xF0) + '\xC0',
        QByteArray{"\xFF"} + b1 + char(0x40 | (b2 & 0x0C)) + '\xC0',
        QByteArray{"\xFF"} + b1 + '\x40' + head[3],
    };
    QStringList reasons;
    for (const QByteArray& h : alone)
        if (const QString why = CardMp2Refusal(h); !why.isEmpty())
            reasons << why;
    return reasons.isEmpty() ? refusal : reasons.join(QStringLiteral(". "));
}

} // namespace kr471
