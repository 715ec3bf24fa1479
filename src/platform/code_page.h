#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace kr471 {

// The setting file's code page: Windows-1252, made byte-transparent. The five bytes that
// Windows-1252 leaves unassigned (81, 8D, 8F, 90, 9D) stand for the C1 control characters of the
// same value, so every byte has a character and a file read and written again keeps its bytes.

QString DecodeCodePage(QByteArrayView bytes);
// Characters the code page cannot hold become "?"; check with IsCodePageText first.
QByteArray EncodeCodePage(QStringView text);
bool IsCodePageChar(QChar c);
// True when every character can be written into the setting file (the empty text too).
bool IsCodePageText(QStringView text);

} // namespace kr471
