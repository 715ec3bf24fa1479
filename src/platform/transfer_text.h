#pragma once

#include <QString>
#include <QtGlobal>

namespace kr471 {

// Where a job over several files stands.
struct TransferState {
    int FileNo = 0; // 1-based number of the file now; 0 before the first
    int FileCount = 0;
    qint64 Done = 0; // bytes of all files done so far, the current one included
    qint64 Total = 0;
    QString Name; // the file now
};

// The line a progress window shows, for example
// "SIN1KHZ.MP2\nFile 3 of 40 - 1.2 MB of 5.0 MB".
QString TransferText(const TransferState& state);

} // namespace kr471
