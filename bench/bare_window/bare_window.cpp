// The baseline of bench_startup: a bare Qt main window with a menu bar, in a program that links Qt
// Widgets alone, so that the comparison includes what the dynamic linker does for the
// application's libraries. Prints "shown" once the window is exposed and ends.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("NORVEX KR-471"));
    for (const char* title : {"File(&F)", "Help(&H)", "Tool(&T)"})
        window.menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Item"));
    window.resize(820, 620);
    window.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &window, [&window, &poll] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed())
            return;
        poll.stop();
        std::printf("shown\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    poll.start(1);
    return QApplication::exec();
}
