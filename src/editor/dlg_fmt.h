#pragma once

#include "platform/job.h"

#include <QDBusConnection>
#include <QDialog>
#include <memory>

namespace Ui {
class dlgFMT;
}

namespace kr471 {

class CardDrives;
class Document;
class FileSystem;
class FormatRun;
class Prompter;
struct FormatTarget;

// The format window: the stage of the running format (told to it as the file now), why it
// failed, and Exit once it ended. It cannot be closed before that.
class dlgFMT : public QDialog, private JobProgress {
    Q_OBJECT
public:
    // The run starts when the window is shown.
    explicit dlgFMT(FormatRun& run, QWidget* parent = nullptr);
    ~dlgFMT() override;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Begin(int, qint64) override {}
    void StartFile(const QString& stage) override;
    void Advance(qint64) override {}
    void FinishFile(qint64) override {}
    bool StopWanted() const override { return false; }

    void cmdOK_Click();
    void Ended();

    std::unique_ptr<Ui::dlgFMT> ui;
    FormatRun& run_;
    bool started_ = false;
};

// What the format of a card works with.
struct FormatServices {
    Document& doc;
    // The card slot; the volume that comes back after the format becomes the selected card.
    CardDrives& cards;
    FileSystem& fs;
    Prompter& prompter;
    // Where the disk service is asked; not connected: the format commands alone.
    QDBusConnection bus;
};

// Formats the card volume in the window above, shown modally until the user leaves it, then
// writes the blank setting file onto it. True once the window was shown.
bool FormatCard(const FormatServices& services, const FormatTarget& target, QWidget* parent);

} // namespace kr471
