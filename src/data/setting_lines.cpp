#include "data/setting_lines.h"

namespace kr471 {

SettingLines::SettingLines(QString text) : text_(std::move(text)) {
    const QStringView all(text_);
    lines_.reserve(size_t(all.size() / 24) + 1); // the records average some 30 characters
    qsizetype pos = 0;
    while (pos < all.size()) {
        qsizetype end = all.indexOf(u'\n', pos);
        qsizetype next = end + 1;
        qsizetype len;
        if (end < 0) {
            next = all.size();
            len = all.size() - pos; // the last line without a line end keeps a CR of its own
        } else {
            len = end - pos;
            if (len > 0 && all[end - 1] == u'\r')
                --len;
        }
        // The closing comma does not count: the writer closes every record, also one read
        // without it, and must not make a line the reader refuses.
        const qsizetype counted = len > 0 && all[pos + len - 1] == u',' ? len - 1 : len;
        if (counted > MaxSettingLineLength && firstLong_ == 0)
            firstLong_ = int(lines_.size()) + 1;
        lines_.push_back(all.mid(pos, len));
        pos = next;
    }
}

QStringView SettingLines::Next() {
    if (AtEnd())
        return {};
    return lines_[next_++];
}

} // namespace kr471
