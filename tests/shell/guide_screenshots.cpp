// Makes the user guide's screenshots from the real windows: each window opened as the user
// opens it (see open_windows.h) and drawn into a PNG file.
//
//   guide_screenshots [--screen] FOLDER
//
// --screen draws the whole screen with each window on it instead, window manager's frame and
// all: for looking at the windows on a real display (Xvfb with openbox, a large scale factor).
#include "open_windows.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

using namespace kr471;
using namespace kr471::test;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool screen = argc == 3 && QByteArray(argv[1]) == "--screen";
    if (argc != 2 && !screen) {
        std::fprintf(stderr, "usage: guide_screenshots [--screen] FOLDER\n");
        return 64;
    }
    const QDir out(QString::fromLocal8Bit(argv[argc - 1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "guide_screenshots: cannot make %s\n", argv[1]);
        return 3;
    }
    const struct {
        const char* window;
        const char* file;
    } shots[] = {{"frmMain", "main-window.png"},    {"frmEdit", "project-editor.png"},
                 {"frmProg", "program-window.png"}, {"frmStep", "step-editor.png"},
                 {"dlgPcCa", "sentence-table.png"}, {"frmSetPath", "path-setting.png"},
                 {"dlgCaPc", "card-to-pc.png"},     {"frmPrintPage", "print-setting.png"},
                 {"dlgConvert", "converter.png"},   {"frmAbout", "about-box.png"}};
    int failed = 0;
    for (const auto& shot : shots) {
        // A project of its own for each window, so that one window's state does not show in
        // the next.
        Shell s;
        OpenWindows windows(s);
        QWidget* w = windows.Open(QString::fromLatin1(shot.window));
        const QString file = out.filePath(QString::fromLatin1(shot.file));
        QImage image;
        if (w && screen) {
            // Once the window manager has framed a top-level window, and a moment for the
            // drawing: this is a look by hand, not a test.
            if (w->isWindow())
                QTest::qWaitFor([w] { return w->frameGeometry() != w->geometry(); }, 3000);
            QTest::qWait(300);
            image = w->screen()->grabWindow(0).toImage();
        } else if (w) {
            image = w->grab().toImage();
        }
        // Each file is replaced whole, so that a guide being read meanwhile never shows half a
        // picture.
        const QString part =
            file + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
        if (image.isNull() || !image.save(part, "PNG") ||
            std::rename(QFile::encodeName(part).constData(), QFile::encodeName(file).constData()) !=
                0) {
            std::fprintf(stderr, "guide_screenshots: %s not made\n", qPrintable(file));
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
