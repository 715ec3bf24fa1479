#pragma once

#include "shell_fixture.h"

#include "audio/ui/dlg_convert.h"
#include "editor/card_tab.h"
#include "editor/dlg_export_image.h"
#include "editor/frm_edit.h"
#include "editor/program_tab.h"
#include "print/ui/frm_print_page.h"
#include "program/frm_prog.h"
#include "program/frm_step.h"
#include "sentence/dlg_ca_pc.h"
#include "sentence/dlg_pc_ca.h"
#include "sentence/frm_set_path.h"
#include "shell/frm_about.h"
#include "shell/frm_pj_name.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

namespace kr471::test {

// The windows of a started Shell with the project "Station" open, each reached as the user
// reaches it, or made with the Shell's services and shown where the program shows it modally.
class OpenWindows {
public:
    explicit OpenWindows(Shell& s) : s_(s) {}

    static QStringList Names() {
        return {"frmMain",        "frmEdit",      "frmProg",    "frmStep",
                "dlgPcCa",        "dlgCaPc",      "frmSetPath", "frmPjName",
                "dlgExportImage", "frmPrintPage", "dlgConvert", "frmAbout"};
    }

    // The started main window with the project open; false where it could not be reached.
    bool Project() {
        if (s_.main.Editor())
            return true;
        if (!s_.Start())
            return false;
        s_.main.show();
        if (!QTest::qWaitForWindowExposed(&s_.main))
            return false;
        NewProject(s_, QStringLiteral("Station"));
        return QTest::qWaitFor([this] { return s_.main.Editor() != nullptr; }, 10000);
    }

    // The window of this name, shown; nullptr (and a failed test) where it did not open.
    QWidget* Open(const QString& name) {
        if (!Project())
            return Failed(name);
        frmEdit* editor = s_.main.Editor();
        if (name == QLatin1String("frmMain"))
            return &s_.main;
        if (name == QLatin1String("frmEdit")) {
            QWidget* frame = editor;
            while (frame && !qobject_cast<QMdiSubWindow*>(frame))
                frame = frame->parentWidget();
            return Shown(frame);
        }
        if (name == QLatin1String("frmProg") || name == QLatin1String("frmStep")) {
            Tab(1);
            Child<QPushButton>(editor, "cmdTPrgNo")->click();
            frmProg* program = editor->Programs()->ProgramWindow(0);
            if (!program)
                return Failed(name);
            if (name == QLatin1String("frmProg"))
                return Shown(program);
            Child<QPushButton>(program, "cmdProgStep")->click();
            return Shown(program->StepWindow());
        }
        if (name == QLatin1String("dlgPcCa")) {
            Tab(2);
            Child<QPushButton>(editor, "cmdTPcCa")->click();
            return Shown(editor->Cards()->SentenceDialog());
        }
        QWidget* made = nullptr;
        if (name == QLatin1String("frmSetPath")) {
            auto* d = new frmSetPath(s_.doc, s_.fs, s_.prompter, s_.drives, &s_.main);
            d->SetFolder(s_.doc.SentenceFolder);
            made = d;
        } else if (name == QLatin1String("dlgCaPc")) {
            // Its Start button on the Card Edit tab waits for a card.
            made = new dlgCaPc(s_.doc, s_.fs, s_.prompter, s_.drives, &s_.main);
        } else if (name == QLatin1String("frmPjName")) {
            made = new frmPjName(s_.doc, s_.prompter, s_.fs, &s_.main);
        } else if (name == QLatin1String("dlgExportImage")) {
            made = new dlgExportImage(s_.doc, s_.fs, s_.prompter, s_.dialogs, &s_.main);
        } else if (name == QLatin1String("frmPrintPage")) {
            made =
                new frmPrintPage(PrintServices{s_.doc, s_.prompter, s_.dialogs, s_.printers, s_.fs},
                                 PrintKind::AllPrograms, 0, &s_.main);
        } else if (name == QLatin1String("dlgConvert")) {
            made = new dlgConvert(s_.fs, s_.prompter, s_.doc.SentenceFolder, &s_.main);
        } else if (name == QLatin1String("frmAbout")) {
            made = new frmAbout(&s_.main);
        }
        if (!made)
            return Failed(name);
        made->setAttribute(Qt::WA_DeleteOnClose);
        made_.emplace_back(made);
        return Shown(made);
    }

private:
    void Tab(int index) { Child<QTabWidget>(s_.main.Editor(), "MainTab")->setCurrentIndex(index); }

    QWidget* Shown(QWidget* w) {
        if (!w)
            return Failed(QStringLiteral("window"));
        w->show();
        w->activateWindow();
        // Activating the main window gives the document area's activation back to the
        // subwindow it had last: this one is the one wanted.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        if (!QTest::qWaitForWindowExposed(w))
            return Failed(w->objectName());
        return w;
    }

    static QWidget* Failed(const QString& name) {
        QTest::qFail(qPrintable(name + QStringLiteral(" did not open")), __FILE__, __LINE__);
        return nullptr;
    }

    Shell& s_;
    std::vector<QPointer<QWidget>> made_;
};

} // namespace kr471::test
