// Opens the sentence table editor with 512 slots and compares the time with creating 512 plain
// line edits and 512 labels in one window, in the same run. With --screens DIR it instead fills a
// 512-slot table from the folder given by --sounds (or from made-up files) as a user would and
// saves pictures of the dialog, the folder picker and the missing-file list into DIR.

#include "data/document.h"
#include "platform/drive_list.h"
#include "platform/linux_file_system.h"
#include "platform/prompter.h"
#include "sentence/dlg_err_log.h"
#include "sentence/dlg_pc_ca.h"
#include "sentence/frm_set_path.h"
#include "walk_through.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace kr471;
using kr471::bench::Get;
using kr471::bench::Median;
using kr471::bench::PrintingPrompter;

namespace {

void Settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// What the dialog is measured against: the same number of boxes and labels, nothing else.
double PlainWindow() {
    QElapsedTimer clock;
    clock.start();
    {
        // Placed by hand, without a layout, as the slot grid places its boxes.
        QWidget window;
        for (int i = 0; i < SlotCount; ++i) {
            auto* label = new QLabel(QStringLiteral("%1:").arg(i + 1, 3, 10, QChar(u'0')), &window);
            auto* box = new QLineEdit(&window);
            const int x = (i / 16) * 160, y = (i % 16) * 28;
            label->setGeometry(x, y, 40, 24);
            box->setGeometry(x + 40, y, 110, 24);
        }
        window.resize(640, 460);
        window.show();
        Settle();
    }
    return clock.nsecsElapsed() / 1e6;
}

// The root volume and the harness's own folder: asking the machine's volumes could hang on one
// that does not answer, which is not what is measured here.
class FixedDrives : public DriveList {
public:
    explicit FixedDrives(QStringList names) : names_(std::move(names)) {}
    QList<DriveInfo> ListDrives() override {
        QList<DriveInfo> drives;
        for (const QString& name : names_) {
            DriveInfo d;
            d.name = name;
            d.ready = true;
            drives << d;
        }
        return drives;
    }

private:
    QStringList names_;
};

struct Harness {
    QTemporaryDir dir;
    Document doc{dir.path()};
    LinuxFileSystem fs;
    PrintingPrompter prompter;
    FixedDrives drives{{QStringLiteral("/"), dir.path()}};
    QWidget editor;

    Harness() {
        doc.NewSetting();
        doc.SettingFilePath = QStringLiteral("/home/user/Station.stf");
        doc.WorkSetting.Project.Name = QStringLiteral("Station");
        doc.WorkSetting.Card.Attribute |= CardAttr512Slots;
        doc.ApplyEdits(SecAll);
    }
};

double OpenDialog(Harness& h) {
    QElapsedTimer clock;
    clock.start();
    {
        dlgPcCa dialog(h.doc, h.fs, h.prompter, h.drives, &h.editor);
        dialog.Open();
        Settle();
        dialog.hide();
    }
    h.editor.setEnabled(true);
    return clock.nsecsElapsed() / 1e6;
}

void Save(QWidget& w, const QString& folder, const char* name) {
    Settle();
    const QString path = folder + u'/' + QString::fromLatin1(name);
    if (!w.grab().save(path))
        std::fprintf(stderr, "could not save %s\n", qPrintable(path));
    else
        std::printf("saved %s\n", qPrintable(path));
}

int Screens(const QString& folder, QString sounds) {
    Harness h;
    if (sounds.isEmpty()) {
        sounds = h.dir.path() + QStringLiteral("/sounds");
        QDir().mkpath(sounds);
        for (int i = 0; i < 300; ++i) {
            QFile f(sounds + QStringLiteral("/msg%1.mp2").arg(i, 3, 10, QChar(u'0')));
            if (f.open(QIODevice::WriteOnly))
                f.write("sound");
        }
    }
    h.doc.SentenceFolder = sounds.endsWith(u'/') ? sounds : sounds + u'/';
    QDir().mkpath(folder);
    auto* dialog = new dlgPcCa(h.doc, h.fs, h.prompter, h.drives, &h.editor);
    QDialog* shownErr = nullptr;
    dialog->SetShowModal([&](QDialog& d) {
        d.show();
        if (d.objectName() == QLatin1String("frmSetPath")) {
            Settle();
            QApplication::processEvents();
            QTimer::singleShot(800, &d, [&] {
                Save(d, folder, "picker.png");
                d.accept();
            });
            d.exec();
        } else {
            shownErr = &d;
            Save(d, folder, "missing.png");
            d.accept();
        }
    });
    dialog->Open();
    Settle();
    Get<QPushButton>(dialog, QStringLiteral("cmdPcCaAll"))->click();
    Settle();
    Get<QScrollBar>(dialog, QStringLiteral("hscCaPc"))->setValue(0);
    Save(*dialog, folder, "table_start.png");
    Get<QScrollBar>(dialog, QStringLiteral("hscCaPc"))->setValue(28);
    Save(*dialog, folder, "table_end.png");
    // Delete, insert, move forward around slot 100, then apply.
    Get<QScrollBar>(dialog, QStringLiteral("hscCaPc"))->setValue(6);
    Get<QLineEdit>(dialog, QStringLiteral("TxtPcCa_100"))->setFocus();
    Get<QPushButton>(dialog, QStringLiteral("cmdPcCaDel"))->click();
    Get<QLineEdit>(dialog, QStringLiteral("TxtPcCa_102"))->setFocus();
    Get<QPushButton>(dialog, QStringLiteral("cmdPcCaIns"))->click();
    Get<QPushButton>(dialog, QStringLiteral("cmdPcCaMov"))->click();
    Save(*dialog, folder, "table_edited.png");
    Get<QPushButton>(dialog, QStringLiteral("cmdPcCaApp"))->click();
    Get<QPushButton>(dialog, QStringLiteral("cmdsentPath"))->click();
    // A slot naming a file that is nowhere, so that closing lists it.
    Get<QLineEdit>(dialog, QStringLiteral("TxtPcCa_500"))->setFocus();
    Get<QLineEdit>(dialog, QStringLiteral("TxtPcCa_500"))->setText(QStringLiteral("LOST.MP2"));
    Get<QPushButton>(dialog, QStringLiteral("cmdPcCaOk"))->setFocus();
    Get<QPushButton>(dialog, QStringLiteral("cmdPcCaOk"))->click();
    Settle();
    std::printf(
        "project folder holds %lld files\n",
        qlonglong(QDir(h.dir.path() + QStringLiteral("/Station")).entryList(QDir::Files).size()));
    delete dialog;
    return shownErr ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype screens = args.indexOf(QStringLiteral("--screens"));
    if (screens > 0 && screens + 1 < args.size()) {
        const qsizetype sounds = args.indexOf(QStringLiteral("--sounds"));
        return Screens(args[screens + 1],
                       sounds > 0 && sounds + 1 < args.size() ? args[sounds + 1] : QString());
    }
    Harness h;
    // Warm up both, then alternate so that noise on the shared machine hits both alike.
    PlainWindow();
    OpenDialog(h);
    std::vector<double> plain, dialog;
    for (int i = 0; i < 15; ++i) {
        plain.push_back(PlainWindow());
        dialog.push_back(OpenDialog(h));
    }
    const double p = Median(plain), d = Median(dialog);
    std::printf("512 line edits + 512 labels: %.1f ms (median of 15)\n", p);
    std::printf("dlgPcCa with 512 slots:      %.1f ms (median of 15)\n", d);
    std::printf("ratio: %.2f (goal: at most 1.5)\n", d / p);
    return 0;
}
