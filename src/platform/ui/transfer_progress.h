#pragma once

#include "platform/transfer_text.h"

#include <QString>
#include <QtGlobal>
#include <memory>

class QProgressDialog;
class QWidget;

namespace kr471 {

// A window-modal progress window over a copy of many files: the file being copied, files and
// bytes. It appears only when the copy lasts (half a second), and every update lets the window
// repaint. Cancel is offered only when the copy can stop between two files without harm.
class TransferProgress {
public:
    TransferProgress(QWidget* parent, const QString& title, bool cancelAllowed);
    ~TransferProgress();

    void Begin(int fileCount, qint64 totalBytes);
    void StartFile(const QString& name);
    // bytes of the current file copied so far.
    void Advance(qint64 fileDone);
    void FinishFile(qint64 fileSize);
    // Hides the window; it may be begun again.
    void End();
    bool Cancelled() const;
    const TransferState& State() const { return state_; }

private:
    void Show();

    std::unique_ptr<QProgressDialog> dialog_;
    TransferState state_;
    qint64 filesBefore_ = 0; // bytes of the files finished before the current one
};

} // namespace kr471
