#include "platform/ui/job_progress_window.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kr471 {

namespace {

// The bar counts in thousandths: QProgressBar takes int, a card holds more bytes than that.
constexpr int BarSteps = 1000;

} // namespace

JobProgressWindow::JobProgressWindow(QWidget* parent, const QString& title, bool canStop)
    : QDialog(parent), label_(new QLabel(this)), bar_(new QProgressBar(this)),
      notAnswering_(new QLabel(this)), canStop_(canStop) {
    setObjectName(QStringLiteral("TransferProgress"));
    setWindowTitle(title);
    // Not modal: a modal window's updates would run a nested event loop. The input gate keeps
    // every other window from input instead.
    setWindowModality(Qt::NonModal);
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    label_->setObjectName(QStringLiteral("label"));
    // Two lines always: the window keeps its size from file to file.
    label_->setMinimumHeight(label_->fontMetrics().lineSpacing() * 2);
    layout->addWidget(label_);
    bar_->setRange(0, BarSteps);
    bar_->setValue(0);
    layout->addWidget(bar_);
    notAnswering_->setObjectName(QStringLiteral("lblNotAnswering"));
    notAnswering_->setWordWrap(true);
    notAnswering_->hide();
    layout->addWidget(notAnswering_);
    auto* buttons = new QDialogButtonBox(this);
    if (canStop_) {
        cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
        cancel_->setObjectName(QStringLiteral("cmdCancel"));
    } else {
        stop_ = buttons->addButton(QStringLiteral("Stop"), QDialogButtonBox::RejectRole);
        stop_->setObjectName(QStringLiteral("cmdStop"));
        stop_->hide();
    }
    connect(buttons, &QDialogButtonBox::rejected, this, &JobProgressWindow::reject);
    layout->addWidget(buttons);
}

void JobProgressWindow::Show(const TransferState& state) {
    label_->setText(TransferText(state));
    const qint64 total = state.Total > 0 ? state.Total : 1;
    const qint64 done = qBound<qint64>(0, state.Done, total);
    bar_->setValue(int(done * BarSteps / total));
}

QString JobProgressWindow::LabelText() const {
    return label_->text();
}

void JobProgressWindow::SetNotAnswering(const QString& text) {
    notAnswering_->setText(text);
    notAnswering_->setVisible(!text.isEmpty());
    if (stop_)
        stop_->setVisible(!text.isEmpty() || cancelPressed_);
    if (!text.isEmpty() && !cancelPressed_) {
        QPushButton* button = cancel_ ? cancel_ : stop_;
        button->setDefault(true);
        button->setFocus();
    }
}

QString JobProgressWindow::NotAnsweringText() const {
    return notAnswering_->text();
}

void JobProgressWindow::reject() {
    // Escape and Cancel ask the job to stop; the window stays until the job has ended. A job
    // that cannot stop between files is stopped only while a volume keeps it waiting: the
    // program could not be left otherwise.
    const bool waiting = !notAnswering_->text().isEmpty();
    if ((!canStop_ && !waiting) || cancelPressed_)
        return;
    cancelPressed_ = true;
    if (cancel_)
        cancel_->setEnabled(false);
    if (stop_)
        stop_->setEnabled(false);
    emit CancelWanted();
}

void JobProgressWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    reject();
}

} // namespace kr471
