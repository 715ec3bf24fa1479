#pragma once

#include "data/program_checks.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <memory>

class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace Ui {
class frmProg;
}

namespace kr471 {

class CheckLineEdit;
class CycleBar;
class Document;
class Prompter;
class ProgramEditorHost;
class frmStep;

// The program editor: name, playback method, repeat count, interval, busy output and output
// level of one program, with its own step editor.
class frmProg : public QMdiSubWindow {
    Q_OBJECT
public:
    frmProg(Document& doc, Prompter& prompter, ProgramEditorHost& host, QWidget* parent = nullptr);
    ~frmProg() override;

    // Loads the window for ProgramNo and shows it.
    void Open();
    // Closes this window and its step editor without the question (the project closes).
    void CloseWithoutAsking();
    bool IsOpen() const { return open_; }
    int ProgramIndex() const;

    QString ProgramNo; // "1".."64", set by the opener
    QString MethodName;
    QPointer<frmStep> StepWindow;

    QLabel* lblProgNo;
    QLabel* lblProgName;
    CheckLineEdit* txtProgName;
    QLabel* lblProgMethod;
    QComboBox* cmbPrgMethod;
    QGroupBox* frmProgProg;
    QFrame* fraPrg1;
    QLabel* lblPrgNo;
    CheckLineEdit* txtPrgNo;
    CycleBar* vscNo;
    QFrame* fraPrg2;
    QLabel* lblPrgInt;
    CheckLineEdit* txtPrgInt;
    CycleBar* vscInt;
    std::array<QRadioButton*, 2> optPrgInt;
    QButtonGroup* optPrgIntGroup;
    QGroupBox* fraPrg3;
    QLabel* lblPrgBOn;
    QLabel* lblPrgBOff;
    std::array<QRadioButton*, 2> optPrgBusy;
    QButtonGroup* optPrgBusyGroup;
    QLabel* lblAutoVol;
    CheckLineEdit* txtAutoVol;
    CycleBar* vsAutoVol;
    QPushButton* cmdProgStep;
    QPushButton* cmdProgSave;
    QPushButton* cmdProgOk;
    QPushButton* cmdProgClose;
    QPushButton* cmdPrint;

    void cmbPrgMethod_Click();
    void optPrgInt_Click(int index);
    void optPrgBusy_Click(int index);
    void txtPrgInt_LostFocus();
    void txtPrgNo_Change();
    void txtPrgNo_LostFocus();
    void txtAutoVol_LostFocus();
    void txtProgName_LostFocus();
    void vscInt_Change(int index);
    void vscNo_Change(int index);
    void vsAutoVol_Change(int index);
    void cmdProgStep_Click();
    void cmdProgSave_Click();
    void cmdProgOk_Click();
    void cmdProgClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load();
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
    ProgramEditorHost& host_;
    bool open_ = false;
    bool loading_ = false;
    bool closing_ = false;
    bool checking_ = false;
    bool force_ = false;
};

} // namespace kr471
