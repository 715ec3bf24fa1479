#pragma once

#include "data/program_numbers.h"
#include "program/program_window_table.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

class QMdiArea;
class QTabWidget;

namespace Ui {
class ProgramTab;
}

namespace kr471 {

class CheckLineEdit;
class CycleBar;
class Document;
class PrintHost;
class Prompter;
class frmProg;
class FileSystem;

// The "Program" tab of the project editor: chooses programs, opens them in program windows (up
// to eight) and copies programs onto each other.
class ProgramTab : public QWidget {
    Q_OBJECT
public:
    // mdi: where program windows open; mainTab: the editor's tab control, whose tabs 0 and 2 are
    // disabled while a program window is open.
    // print: where the program windows' Print goes; nullptr: nowhere.
    ProgramTab(Document& doc, Prompter& prompter, QMdiArea* mdi, QTabWidget* mainTab,
               PrintHost* print = nullptr, QWidget* parent = nullptr);
    ~ProgramTab() override;

    // Closes every program window and its step editor without asking (the project closes).
    void CloseAllProgramWindows();
    int OpenProgramCount() const;
    // The window of slot 0..7, or nullptr before its first use.
    frmProg* ProgramWindow(int slot) const;
    int OpenProgramNo(int slot) const { return table_.OpenProgramNo(slot); }
    // Where the program windows read their sentence files (their length and Listen).
    void UseFiles(const FileSystem& fs) { files_ = &fs; }

private:
    struct NumberBox {
        CheckLineEdit* Box;
        CycleBar* Spinner;
        QString Remembered;
    };
    void cmdTPrgNo_Click();
    void cmdTPrgCpy_Click();
    void ProgramWindowOpened();
    void ProgramWindowClosed(int programNo);
    void ConnectNumberBox(int which);
    void CheckNumberBox(int which);
    void SpinnerChanged(int which, int index);
    int NumberOf(int which) const;
    void SetEditorLocked(bool locked);
    void PlaceProgramWindow(frmProg* window, int slot);

    std::unique_ptr<Ui::ProgramTab> ui;
    Document& doc_;
    Prompter& prompter_;
    QMdiArea* mdi_;
    QTabWidget* mainTab_;
    PrintHost* print_ = nullptr;
    const FileSystem* files_ = nullptr;
    std::array<NumberBox, 3> boxes_{};
    bool checking_ = false;
    ProgramWindowTable table_;
    std::array<QPointer<frmProg>, ProgramWindowTable::SlotCount> windows_;
};

} // namespace kr471
