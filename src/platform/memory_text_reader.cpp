/*
 * Walks a byte buffer with one cursor that each read moves past the next LF; the all-at-once split
 * loops over the same reader.
 */
#include "platform/memory_text_reader.h"

#include "platform/code_page.h"

#include <QStringList>

namespace kr471 {

MemoryTextReader::MemoryTextReader(QByteArray bytes) : bytes_(std::move(bytes)) {}

bool MemoryTextReader::AtEnd() const {
    return pos_ >= bytes_.size();
}

QString MemoryTextReader::ReadLine() {
    if (AtEnd()) {
        pastEnd_ = true;
        return {};
    }
    qsizetype end = bytes_.indexOf('\n', pos_);
    qsizetype next = end + 1;
    // Without a final LF the rest is the last line: "a\nbc" ends at 4, while "a\n" gives no extra
    // empty line.
    if (end < 0) {
        end = bytes_.size();
        next = end;
    }
    qsizetype len = end - pos_;
    // An empty line has no byte of its own before the LF; at offset 0 the index would be -1.
    if (end < bytes_.size() && len > 0 && bytes_[end - 1] == '\r')
        --len; // CR LF; a CR at the very end of the file without LF stays
    const QString line = DecodeCodePage(QByteArrayView(bytes_.constData() + pos_, len));
    pos_ = next;
    return line;
}

QStringList SplitTextLines(const QByteArray& bytes) {
    QStringList lines;
    MemoryTextReader reader(bytes);
    while (!reader.AtEnd())
        lines << reader.ReadLine();
    return lines;
}

} // namespace kr471
