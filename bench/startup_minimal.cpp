// The baseline of the start-up benchmark: a Qt Widgets program that shows an empty main window.
#include "startup_common.h"

#include <QMainWindow>
#include <QWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("NORVEX KR-471"));
    window.resize(820, 620);
    window.show();
    return kr471::bench::ReportShown(window);
}
