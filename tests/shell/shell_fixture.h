#pragma once

#include "card/card_drives.h"
#include "data/document.h"
#include "helpers/fake_drive_list.h"
#include "helpers/scripted_file_dialogs.h"
#include "helpers/scripted_prompter.h"
#include "platform/drive_list.h"
#include "platform/linux_file_system.h"
#include "platform/single_instance.h"
#include "shell/frm_main.h"
#include "shell/frm_pj_name.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace kr471::test {

inline DriveInfo CardDrive(const QString& name, bool ready = true) {
    DriveInfo d;
    d.name = name;
    d.type = DriveType::Removable;
    d.ready = ready;
    d.fileSystem = QStringLiteral("FAT");
    d.totalBytes = 64 * 1024 * 1024;
    d.freeBytes = d.availableBytes = 60 * 1024 * 1024;
    d.device = DeviceKind::RemovableMedia;
    return d;
}

// Runs fn on the modal dialog of type Dialog as soon as it is shown.
template <typename Dialog> void WhenShown(std::function<void(Dialog*)> fn) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, fn] {
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            fn(d);
        } else if (++*tries > 200) {
            timer->stop();
            timer->deleteLater();
            QTest::qFail("the dialog did not show", __FILE__, __LINE__);
        }
    });
    timer->start(10);
}

// One started application on temporary folders, with scripted answers and a made-up drive list.
struct Shell {
    QTemporaryDir dir;
    QString programFolder = dir.path() + QStringLiteral("/program");
    bool made = QDir().mkpath(programFolder);
    Document doc{programFolder};
    ScriptedPrompter prompter;
    LinuxFileSystem fs;
    ScriptedFileDialogs dialogs;
    FakeDriveList drives;
    CardDrives cards{doc, drives};
    SingleInstance lock{dir.path() + QStringLiteral("/kr471.lock")};
    frmMain main{ShellServices{doc, prompter, fs, dialogs, cards}};

    bool Start() { return main.Load(lock); }

    template <typename T = QAction> T* Find(const QString& name) {
        return main.findChild<T*>(name);
    }
    QAction* Act(const QString& name) {
        QAction* a = Find<QAction>(name);
        if (!a)
            QTest::qFail(qPrintable("no action " + name), __FILE__, __LINE__);
        return a;
    }
};

// Types the name into frmPjName and presses OK (or Cancel for a null name).
inline void AnswerNameDialog(const QString& name) {
    WhenShown<frmPjName>([name](frmPjName* d) {
        if (name.isNull()) {
            d->findChild<QPushButton*>("cmdCancel")->click();
            return;
        }
        QTest::keyClicks(d->findChild<QLineEdit*>("txtPj"), name);
        d->findChild<QPushButton*>("OKButton")->click();
    });
}

// New with a name whose folder does not exist yet: the folder question is answered OK.
inline void NewProject(Shell& s, const QString& name) {
    s.prompter.Answer(PromptAnswer::Ok);
    AnswerNameDialog(name);
    s.Act("mnuNew")->trigger();
}

} // namespace kr471::test
