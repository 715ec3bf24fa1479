#pragma once

#include "card/card_drives.h"
#include "card/card_timers.h"
#include "card/format_ways.h"
#include "card/mkfs_format.h"
#include "data/document.h"
#include "helpers/fake_drive_list.h"
#include "helpers/find_child.h"
#include "helpers/scripted_file_dialogs.h"
#include "helpers/scripted_modals.h"
#include "helpers/scripted_prompter.h"
#include "platform/drive_list.h"
#include "platform/drive_lister.h"
#include "platform/linux_file_system.h"
#include "platform/single_instance.h"
#include "print/ui/print_windows_here.h"
#include "print/ui/printers.h"
#include "shell/frm_main.h"
#include "shell/frm_pj_name.h"
#include "shell/last_folder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <memory>

namespace kr471::test {

// One started application on temporary folders, with scripted answers and a made-up drive list.
struct Shell {
    // config: the file that remembers the last folder, shared by Shells that stand for later
    // runs of the program; "" for one of this Shell's own.
    explicit Shell(const QString& config = {}) : config(config) {}

    QString config;
    QTemporaryDir dir;
    QString programFolder = dir.path() + QStringLiteral("/program");
    bool made = QDir().mkpath(programFolder);
    Document doc{programFolder};
    ScriptedPrompter prompter;
    LinuxFileSystem fs;
    ScriptedFileDialogs dialogs;
    FakeDriveList drives;
    CardDrives cards{doc, drives};
    DriveLister lister{drives};
    // Each test's own remembered folder, so that one test's Open does not steer the next.
    LastFolder folders{config.isEmpty() ? dir.path() + QStringLiteral("/config/kr471.conf")
                                        : config};
    SingleInstance lock{dir.path() + QStringLiteral("/kr471.lock")};
    CupsPrinters printers;
    PrintWindowsHere print{printers};
    CardTimers timers;
    // No disk service: a format goes to the format commands.
    MkfsFormat mkfs;
    ChosenFormatWays formatWays{nullptr, mkfs};
    frmMain main{ShellServices{doc, prompter, fs, dialogs, cards, lister, folders, print, timers,
                               formatWays}};

    // The start-up, and the first drive list shown.
    bool Start() { return main.Load(lock) && Listed(); }
    // The start-up, the drive list still to come.
    bool StartOnly() { return main.Load(lock); }

    // Waits until no drive list is asked for or on its way: the last one is shown.
    bool Listed() {
        return QTest::qWaitFor([this] { return !lister.Busy(); }, 60000);
    }
    // The drives as a volume arriving or going leaves them, told to the window, and shown.
    bool Arrive(const QList<DriveInfo>& now) {
        drives.Set(now);
        main.DeviceArrived();
        return Listed();
    }
    bool Remove(const QList<DriveInfo>& now) {
        drives.Set(now);
        main.DeviceRemoved();
        return Listed();
    }

    template <typename T = QAction> T* Find(const QString& name) {
        return main.findChild<T*>(name);
    }
    // A missing action fails the test, which goes on with a stand-in (see Child).
    QAction* Act(const QString& name) { return Child<QAction>(&main, name); }
    // Toolbar button i, 0-based.
    QAction* Button(int i) {
        const QList<QAction*> buttons = Child<QToolBar>(&main, "TbrMain")->actions();
        if (i < buttons.size())
            return buttons[i];
        QTest::qFail("no such toolbar button", __FILE__, __LINE__);
        return Child<QAction>(nullptr, "toolbar button");
    }
};

// Types the name into frmPjName and presses OK (or Cancel for a null name).
inline void AnswerNameDialog(const QString& name) {
    WhenShown<frmPjName>([name](frmPjName* d) {
        if (name.isNull()) {
            Child<QPushButton>(d, "cmdCancel")->click();
            return;
        }
        QTest::keyClicks(Child<QLineEdit>(d, "txtPj"), name);
        Child<QPushButton>(d, "OKButton")->click();
    });
}

// New with a name whose folder does not exist yet: the folder question is answered OK.
inline void NewProject(Shell& s, const QString& name) {
    s.prompter.Answer(PromptAnswer::Ok);
    AnswerNameDialog(name);
    s.Act("mnuNew")->trigger();
}

} // namespace kr471::test
