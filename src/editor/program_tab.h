#pragma once

#include <QWidget>

class QMdiArea;
class QTabWidget;

namespace kr471 {

class Document;
class Prompter;

// The "Program" tab of the project editor: chooses programs, opens them in program windows (up
// to eight) and copies programs onto each other.
class ProgramTab : public QWidget {
    Q_OBJECT
public:
    // mdi: where program windows open; mainTab: the editor's tab control, whose tabs 0 and 2 are
    // disabled while a program window is open.
    ProgramTab(Document& doc, Prompter& prompter, QMdiArea* mdi, QTabWidget* mainTab,
               QWidget* parent = nullptr);
    ~ProgramTab() override;

    // Closes every program window and its step editor without asking (the project closes).
    void CloseAllProgramWindows();
    int OpenProgramCount() const;

private:
    Document& doc_;
    Prompter& prompter_;
    QMdiArea* mdi_;
    QTabWidget* mainTab_;
};

} // namespace kr471
