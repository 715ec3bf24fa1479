#pragma once

#include "helpers/file_bytes.h"

#include <QByteArray>

namespace kr471::test {

// The test tone shipped with the application: MP2 frames the unit plays.
inline QByteArray ShippedTone() {
    return ReadBytes(QStringLiteral(KR471_SOURCE_DIR "/resources/SIN1KHZ.MP2"));
}

// A playable file of its own bytes: the shipped tone's frames with a tail.
inline QByteArray Sentence(const QByteArray& tail) {
    return ShippedTone() + tail;
}

// The same file with its first frame header saying stereo.
inline QByteArray AsStereo(QByteArray bytes) {
    bytes[3] = char(quint8(bytes[3]) & 0x3F);
    return bytes;
}

} // namespace kr471::test
