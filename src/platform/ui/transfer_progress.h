#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class QProgressDialog;
class QWidget;

namespace kr471 {

// Where a copy of several files stands.
struct TransferState {
    int FileNo = 0; // 1-based number of the file being copied; 0 before the first
    int FileCount = 0;
    qint64 Done = 0; // bytes of all files copied so far, the current one included
    qint64 Total = 0;
    QString Name; // the file being copied
};

// The line a progress window shows, for example
// "SIN1KHZ.MP2\nFile 3 of 40 - 1.2 MB of 5.0 MB".
QString TransferText(const TransferState& state);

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
