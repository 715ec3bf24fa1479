#pragma once

#include <QImage>
#include <QString>

namespace kr471 {

// The bitmaps the program carries are uncompressed 32-bit BMPs whose channel masks are those of
// QImage::Format_ARGB32, so their rows are copied as they lie, without Qt's image reader (which
// looks for a handler and converts on the way). Anything else gives a null image, for Qt's
// reader to take instead.
QImage DecodeCarriedBitmap(const uchar* data, qint64 size);
// The same for a resource built into the program, read where it lies in memory.
QImage CarriedBitmap(const QString& resourcePath);

} // namespace kr471
