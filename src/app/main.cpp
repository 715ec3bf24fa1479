#include "shell/application.h"
#include "shell/resources.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The per-user data folder is named after the application, whatever the program file's name.
    QApplication::setApplicationName(QStringLiteral("kr471"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.norvex.kr471"));
    QApplication::setWindowIcon(kr471::ApplicationIcon());

    kr471::Application application;
    return application.Exec();
}
