#pragma once

#include <QByteArray>
#include <QString>

namespace kr471 {

// The unit plays MPEG-1 audio frames of one kind only: layer I or II, one channel, 44.1 or
// 32 kHz, and bit-rate index 4, 6, 8 or 10 (for layer II 64, 96, 128 or 192 kbit/s). The check
// looks at the first frame header, the file's first four bytes.

// Why the unit would refuse a file that begins with these bytes, in words for the user (what it
// is instead, and every field of the header that keeps the unit from playing it); "" when it
// plays it. Fewer than four bytes are refused as no frame header. This is the one judge: the
// card write, the sentence table, the converter and the command line all ask it.
QString CardMp2Refusal(const QByteArray& firstBytes);

inline bool IsCardMp2(const QByteArray& firstBytes) {
    return CardMp2Refusal(firstBytes).isEmpty();
}

} // namespace kr471
