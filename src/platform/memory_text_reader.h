#pragma once

#include "platform/file_system.h"

#include <QByteArray>

namespace kr471 {

// Splits raw bytes into lines the way a text file is read: at CR LF and at a lone LF; a lone CR
// stays part of its line. Bytes are decoded as Latin-1.
class MemoryTextReader : public TextReader {
public:
    explicit MemoryTextReader(QByteArray bytes);

    bool AtEnd() const override;
    QString ReadLine() override;
    bool PastEnd() const override { return pastEnd_; }

private:
    QByteArray bytes_;
    qsizetype pos_ = 0;
    bool pastEnd_ = false;
};

// Splits bytes into lines by the same rule, for callers that want them all at once.
QStringList SplitTextLines(const QByteArray& bytes);

} // namespace kr471
