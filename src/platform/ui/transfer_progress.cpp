#include "platform/ui/transfer_progress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace kr471 {

namespace {

// The bar counts in thousandths: QProgressDialog takes int, a card holds more bytes than that.
constexpr int BarSteps = 1000;

} // namespace

TransferProgress::TransferProgress(QWidget* parent, const QString& title, bool cancelAllowed)
    : dialog_(std::make_unique<QProgressDialog>(parent)) {
    dialog_->setWindowTitle(title);
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setObjectName(QStringLiteral("TransferProgress"));
    dialog_->setMinimumDuration(500);
    dialog_->setMinimumWidth(420);
    // Reaching the top of the bar must not reset or hide the window; that is left to End.
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->setRange(0, BarSteps);
    if (!cancelAllowed)
        dialog_->setCancelButton(nullptr);
    // A new QProgressDialog already has its show timer running; reset stops it, so no window comes
    // up before Begin.
    dialog_->reset();
}

TransferProgress::~TransferProgress() = default;

void TransferProgress::Begin(int fileCount, qint64 totalBytes) {
    state_ = TransferState{0, fileCount, 0, totalBytes, {}};
    filesBefore_ = 0;
    Show();
}

void TransferProgress::StartFile(const QString& name) {
    ++state_.FileNo;
    state_.Name = name;
    // Bytes of an earlier file that never reached FinishFile drop out of the count here.
    state_.Done = filesBefore_;
    Show();
}

void TransferProgress::Advance(qint64 fileDone) {
    state_.Done = filesBefore_ + fileDone;
    Show();
}

// After FinishFile(3000), Advance(2000) puts Done at 5000.
void TransferProgress::FinishFile(qint64 fileSize) {
    filesBefore_ += fileSize;
    state_.Done = filesBefore_;
    Show();
}

void TransferProgress::End() {
    dialog_->reset();
    dialog_->hide();
}

// To be read before End, whose reset clears the cancelled state.
bool TransferProgress::Cancelled() const {
    return dialog_->wasCanceled();
}

void TransferProgress::Show() {
    dialog_->setLabelText(TransferText(state_));
    // A total of 0 becomes 1 to avoid dividing by zero, and the clamp keeps the bar within its
    // range: 1200 of 5000 bytes gives 240.
    const qint64 total = state_.Total > 0 ? state_.Total : 1;
    const qint64 done = qBound<qint64>(0, state_.Done, total);
    // setValue lets a window-modal dialog process events; a plain call keeps the window painted
    // when the value has not moved.
    const int value = int(done * BarSteps / total);
    if (value == dialog_->value())
        QCoreApplication::processEvents();
    dialog_->setValue(value);
}

} // namespace kr471
