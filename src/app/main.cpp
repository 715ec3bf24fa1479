#include "platform/linux_file_system.h"
#include "platform/single_instance.h"
#include "shell/application.h"
#include "shell/frm_main.h"
#include "shell/qt_translations.h"
#include "shell/resources.h"
#include "shell/version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {

const char* const Usage =
    "usage: kr471 [FILE.stf]\n"
    "\n"
    "The setting software of the KR-471 announcement unit. FILE, a setting\n"
    "file, is opened as File > Open opens it; when the program runs already,\n"
    "FILE is handed to it.\n"
    "\n"
    "  -h, --help     show this text\n"
    "  -v, --version  show the version\n";

constexpr int ExitUsage = 64;

// --help and --version answer before the window system is asked for, so that they work without
// a display.
int AnswerWithoutWindow(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Usage, stdout);
            return EXIT_SUCCESS;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("kr471 %s\n", kr471::AppVersion());
            return EXIT_SUCCESS;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (const int answered = AnswerWithoutWindow(argc, argv); answered >= 0)
        return answered;

    QApplication app(argc, argv);
    // The per-user data folder is named after the application, whatever the program file's name.
    QApplication::setApplicationName(QStringLiteral("kr471"));
    QApplication::setApplicationVersion(QString::fromLatin1(kr471::AppVersion()));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.norvex.kr471"));
    QApplication::setWindowIcon(kr471::ApplicationIcon());
    kr471::InstallQtTranslations(app);

    // What is left once Qt has taken its own options (-platform and the like).
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("FILE"), QString());
    if (!parser.parse(QApplication::arguments()) || parser.positionalArguments().size() > 1) {
        std::fprintf(stderr, "kr471: %s\n\n%s",
                     qPrintable(parser.errorText().isEmpty() ? QStringLiteral("one file at most")
                                                             : parser.errorText()),
                     Usage);
        return ExitUsage;
    }
    QString file;
    if (!parser.positionalArguments().isEmpty()) {
        file = QFileInfo(parser.positionalArguments().first()).absoluteFilePath();
        // Open ends silently on a file it cannot read; one named on the command line is told.
        // Only a file is opened: opening a pipe would wait for a writer before any window.
        QFile readable(file);
        if (const QFileInfo info(file); info.exists() && !info.isFile()) {
            std::fprintf(stderr, "kr471: %s\n", qPrintable(kr471::NotRegularFileText(file)));
            return EXIT_FAILURE;
        }
        if (!readable.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "kr471: %s: %s\n", qPrintable(file),
                         qPrintable(readable.errorString()));
            return EXIT_FAILURE;
        }
    }

    const QString handOver =
        kr471::SingleInstance::HandOverPath(kr471::SingleInstance::DefaultLockPath());
    // Without a folder of the user's own there is no hand-over (see DefaultLockPath).
    if (!file.isEmpty() && !handOver.isEmpty() && kr471::HandOverFile(handOver, file))
        return EXIT_SUCCESS; // the running instance opens it

    kr471::Application application;
    if (!application.Start())
        return EXIT_FAILURE;
    kr471::frmMain& main = application.Main();
    // A later start with a file: opened here while nothing else is going on; otherwise the later
    // start says that the program runs already. Either way this window comes to the front.
    kr471::FileReceiver receiver(handOver, [&main](const QString& path) {
        main.raise();
        main.activateWindow();
        if (main.Editor() || QApplication::activeModalWidget())
            return false;
        QTimer::singleShot(0, &main, [&main, path] { main.OpenAtStart(path); });
        return true;
    });
    if (handOver.isEmpty())
        std::fprintf(stderr, "kr471: no folder of this user's own for the lock (see "
                             "XDG_RUNTIME_DIR): a later start cannot hand a file over\n");
    else if (!receiver.Listen())
        std::fprintf(stderr, "kr471: a later start cannot hand a file over: %s\n",
                     qPrintable(receiver.Error()));
    if (!file.isEmpty())
        QTimer::singleShot(0, &main, [&main, file] { main.OpenAtStart(file); });
    return QApplication::exec();
}
