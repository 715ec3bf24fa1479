/*
 * Turns a BMP held in memory into a QImage of its own: CarriedBitmap locates the resource bytes,
 * and DecodeCarriedBitmap checks the headers, then copies the pixels row by row.
 */
#include "shell/carried_bitmap.h"

#include <QResource>
#include <QtEndian>
#include <cstring>

namespace kr471 {

namespace {

constexpr qint64 InfoStart = 14;
// The header with the four channel masks (a BITMAPV4HEADER or later) reaches this far.
constexpr qint64 MasksEnd = InfoStart + 56;
constexpr quint32 BitFields = 3;
constexpr qint32 LargestSide = 4096;

} // namespace

QImage DecodeCarriedBitmap(const uchar* data, qint64 size) {
    // The size is tested before any field is read: the last read, four bytes at offset 66, ends
    // exactly at MasksEnd (70).
    if (!data || size < MasksEnd || std::memcmp(data, "BM", 2) != 0)
        return QImage();
    const auto u32 = [data](int at) { return qFromLittleEndian<quint32>(data + at); };
    const auto u16 = [data](int at) { return qFromLittleEndian<quint16>(data + at); };
    const qint64 bits = u32(10);
    const quint32 infoSize = u32(InfoStart);
    const qint32 width = qint32(u32(18));
    const qint32 rawHeight = qint32(u32(22));
    if (infoSize < MasksEnd - InfoStart || u16(28) != 32 || u32(30) != BitFields || width <= 0 ||
        width > LargestSide || rawHeight == 0 || rawHeight < -LargestSide ||
        rawHeight > LargestSide)
        return QImage();
    if (u32(54) != 0x00ff0000u || u32(58) != 0x0000ff00u || u32(62) != 0x000000ffu ||
        u32(66) != 0xff000000u)
        return QImage();
    const int height = rawHeight < 0 ? -rawHeight : rawHeight;
    // At 32 bits a pixel the rows need no padding. The 64-bit type and the side limit keep the sum
    // below from overflowing: 4096 x 4 x 4096 is 67108864 bytes at most.
    const qint64 rowBytes = qint64(width) * 4;
    if (bits < InfoStart + infoSize || bits + rowBytes * height > size)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return QImage();
    for (int y = 0; y < height; ++y) {
        // Rows are stored from the bottom up unless the height is negative.
        const int from = rawHeight < 0 ? y : height - 1 - y;
        // For a stored height of 3, image row 0 is taken from stored row 2; for -3, from row 0.
        std::memcpy(image.scanLine(y), data + bits + rowBytes * from, size_t(rowBytes));
    }
    return image;
}

QImage CarriedBitmap(const QString& resourcePath) {
    const QResource resource(resourcePath);
    // For a compressed resource data() gives the packed bytes, which cannot be read as a BMP.
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return QImage();
    return DecodeCarriedBitmap(resource.data(), resource.size());
}

} // namespace kr471
