#pragma once

#include "platform/transfer_text.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kr471 {

// The one progress window of a running job: the file now, files and bytes, and Cancel where the
// job can stop. While a call of the job into a volume hangs it says which volume does not answer
// and offers Stop, also to a job that cannot stop otherwise. It never handles events itself beyond
// its own Cancel: showing a state is a plain repaint, so nothing of the application runs from
// inside an update.
class JobProgressWindow : public QDialog {
    Q_OBJECT
public:
    JobProgressWindow(QWidget* parent, const QString& title, bool canStop);

    void Show(const TransferState& state);
    QString LabelText() const;
    // text: which volume does not answer; "" once the call has returned.
    void SetNotAnswering(const QString& text);
    QString NotAnsweringText() const;
    bool CancelPressed() const { return cancelPressed_; }

    // Escape, Cancel, Stop and the window manager's close ask the job to stop, where it can stop
    // or while a volume does not answer.
    void reject() override;

signals:
    void CancelWanted();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* label_;
    QProgressBar* bar_;
    QLabel* notAnswering_;
    QPushButton* cancel_ = nullptr;
    QPushButton* stop_ = nullptr; // for a job that cannot stop between files
    bool canStop_;
    bool cancelPressed_ = false;
};

} // namespace kr471
