#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace kr471 {

// No legal setting file is larger: with every text value as long as the longest line below, the
// writer's largest file is about 420 KB (80 lines of names, creator, card name, explanation and
// folder of 4,107 bytes each, and the fixed records of 512 sentences and 64 programs of 128
// steps, about 90 KB).
inline constexpr qsizetype MaxSettingFileBytes = 512 * 1024;
// The longest legal line, not counting a closing comma: the sentence folder's record with a
// folder path of PATH_MAX (4,096) characters, "SNTPATH," path ",". A record may lack its closing
// comma, which the writer then adds; every record the writer makes is otherwise shorter or as
// long as the line it was read from, so what the reader takes it can write back.
inline constexpr qsizetype MaxSettingLineLength = 8 + 4096 + 1;

// A setting file's text split into lines, at CR LF and at a lone LF; a lone CR stays part of its
// line, also at the very end. The lines are views into the text, which the object keeps.
class SettingLines {
public:
    explicit SettingLines(QString text);

    bool AtEnd() const { return next_ >= lines_.size(); }
    // The next line; "" past the end.
    QStringView Next();
    // The number of the line Next gave last (1 for the first line).
    int LineNo() const { return int(next_); }
    // The number of the first line longer than MaxSettingLineLength without its closing comma,
    // or 0.
    int FirstLongLine() const { return firstLong_; }

private:
    QString text_;
    std::vector<QStringView> lines_;
    size_t next_ = 0;
    int firstLong_ = 0;
};

} // namespace kr471
