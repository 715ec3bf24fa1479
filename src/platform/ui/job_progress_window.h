#pragma once

#include "platform/transfer_text.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kr471 {

// The one progress window of a running job: the file now, files and bytes, and Cancel where the
// job can stop. It never handles events itself beyond its own Cancel: showing a state is a plain
// repaint, so nothing of the application runs from inside an update.
class JobProgressWindow : public QDialog {
    Q_OBJECT
public:
    JobProgressWindow(QWidget* parent, const QString& title, bool canStop);

    void Show(const TransferState& state);
    QString LabelText() const;
    bool CancelPressed() const { return cancelPressed_; }

    // Escape, Cancel and the window manager's close ask the job to stop.
    void reject() override;

signals:
    void CancelWanted();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* cancel_ = nullptr;
    bool canStop_;
    bool cancelPressed_ = false;
};

} // namespace kr471
