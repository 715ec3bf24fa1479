#pragma once

#include "data/program_checks.h"
#include "platform/ui/close_guard.h"
#include "program/opener.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <memory>

class QButtonGroup;

namespace Ui {
class frmProg;
}

namespace kr471 {

class Document;
class FileSystem;
class PrintHost;
class ProgramSoundBar;
class Prompter;
class frmStep;

// The program editor: name, playback method, repeat count, interval, busy output and output
// level of one program, with its own step editor.
class frmProg : public QMdiSubWindow {
    Q_OBJECT
public:
    // print: where Print goes (the main window); nullptr: nowhere.
    frmProg(Document& doc, Prompter& prompter, PrintHost* print = nullptr,
            QWidget* parent = nullptr);
    ~frmProg() override;

    // Loads the window for program n (1..64) and shows it.
    void Open(int programNo);
    // Closes this window and its step editor without the question (the project closes).
    void CloseWithoutAsking();
    bool IsOpen() const { return open_; }
    int ProgramNo() const { return programNo_; }
    const QString& MethodName() const { return methodName_; }
    // The step editor, once "Step input" has made it.
    frmStep* StepWindow() const;
    // Where the program's sentence files are read for its length and Listen.
    void UseFiles(const FileSystem& fs);
    ProgramSoundBar* SoundBar() const { return sound_; }

signals:
    void Opened(int programNo);
    void Closed(int programNo);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmbPrgMethod_Click();
    void optPrgInt_Click(int index);
    void optPrgBusy_Click(int index);
    void txtPrgInt_LostFocus();
    void txtPrgNo_Change();
    void txtPrgNo_LostFocus();
    void txtAutoVol_LostFocus();
    void txtProgName_Change();
    void txtProgName_LostFocus();
    void vscInt_Change(int index);
    void vscNo_Change(int index);
    void vsAutoVol_Change(int index);
    void cmdProgStep_Click();
    void cmdPrint_Click();
    void cmdProgSave_Click();
    void cmdProgOk_Click();
    void cmdProgClose_Click();

    void Load();
    int ProgramIndex() const;
    ProgramRecord& Record();
    IntervalUnit Unit() const;
    bool Endless() const;
    void SelectUnit(IntervalUnit unit);
    void ShowIntervalNow();
    void CheckRepeatCountNow();
    void SyncSpinners();
    void EnableApply();
    bool Ready() const;

    std::unique_ptr<Ui::frmProg> ui;
    Document& doc_;
    Prompter& prompter_;
    PrintHost* print_;
    CloseGuard closeGuard_;
    Opener opener_;
    QButtonGroup* optPrgInt_;
    QButtonGroup* optPrgBusy_;
    QPointer<frmStep> stepWindow_;
    ProgramSoundBar* sound_; // the length of the program and Listen
    int programNo_ = 1;
    QString methodName_;
    QString acceptedName_; // the name box's text before the last typed change
    bool open_ = false;
    bool loading_ = false;
    bool closing_ = false;
    bool checking_ = false;
};

} // namespace kr471
