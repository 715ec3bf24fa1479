#pragma once

#include "platform/ui/job_runner.h"

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class dlgFMT;
}

namespace kr471 {

class CardDrives;
class Document;
class FileSystem;
class FormatJob;
class FormatWays;
class Prompter;
struct FormatTarget;

// The format window: the stage of the running format, why it failed, and Exit once it ended.
// The format runs as a job through the window's job runner (its progress window, with Cancel,
// stands below this one); the window cannot be closed before the job has ended.
class dlgFMT : public QDialog {
    Q_OBJECT
public:
    // The job starts when the window is shown; prompter shows the job's messages.
    dlgFMT(FormatJob& job, Prompter& prompter, QWidget* parent = nullptr);
    ~dlgFMT() override;

    // The runner of the window's job, for what the job must do on the window's thread.
    JobRunner& Runner() { return runner_; }
    bool Ended() const { return ended_; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RunJob();
    void ShowStage(const QString& stage);
    void cmdOK_Click();

    std::unique_ptr<Ui::dlgFMT> ui;
    FormatJob& job_;
    JobRunner runner_;
    bool started_ = false;
    bool ended_ = false;
};

// What the format of a card works with.
struct FormatServices {
    Document& doc;
    // The card slot; the volume that comes back after the format becomes the selected card.
    CardDrives& cards;
    FileSystem& fs;
    Prompter& prompter;
    // The disk service and the format commands, built once by the application.
    FormatWays& ways;
    // The mount table that tells which volume is at the card's place.
    QString mountInfo = QStringLiteral("/proc/self/mountinfo");
};

// Formats the card volume in the window above, shown modally until the user leaves it, then
// writes the blank setting file onto it. True once the window was shown.
bool FormatCard(const FormatServices& services, const FormatTarget& target, QWidget* parent);

} // namespace kr471
