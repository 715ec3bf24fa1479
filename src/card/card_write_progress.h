#pragma once

#include <QString>
#include <QtGlobal>

namespace kr471 {

// The write puts the files on the card; the check reads them back from the medium.
enum class CardPass { Write, Check };

// What a card write tells the window about its progress. Every call comes on the thread that
// runs the write, the user-interface thread, so a window may be fed directly.
class CardWriteProgress {
public:
    virtual ~CardWriteProgress() = default;
    // A pass over files files of bytes bytes in all begins.
    virtual void Begin(CardPass pass, int files, qint64 bytes) = 0;
    virtual void StartFile(const QString& name) = 0;
    // Bytes of the current file done so far.
    virtual void Advance(qint64 fileDone) = 0;
    // The current file is done or passed over; size is what Begin counted for it.
    virtual void FinishFile(qint64 size) = 0;
    // The write has ended, whichever way.
    virtual void End() = 0;
};

} // namespace kr471
