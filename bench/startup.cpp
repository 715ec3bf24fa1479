// Start-up benchmark, on the display it is given (Xvfb with a window manager, for a window that is
// really mapped):
//
//   bench_startup [ROUNDS]        the time from starting the process to its main window being
//                                 exposed, for the application and for a bare Qt main window with
//                                 a menu bar (bench_bare_window, a program that links Qt Widgets
//                                 alone), started in turns; medians and their ratio
//   bench_startup --application   one start of the application, reporting "shown" once its window
//                                 is exposed (run it under valgrind --tool=callgrind beside
//                                 bench_bare_window for instruction counts)
//   bench_startup --late SECONDS  starts the application and reports how late a 5 ms timer on
//                                 the window's thread ran while SECONDS pass (the longest and the
//                                 99th percentile of the lateness): mount and unmount cards
//                                 meanwhile to see whether the window's thread waits for them
//
// Mount what the run must meet (a hung volume, cards coming and going) before or while it runs.
#include "shell/application.h"
#include "shell/frm_main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Prints "shown" once the window is exposed and ends the program.
void ReportWhenExposed(QWidget& window) {
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed())
            return;
        poll->stop();
        std::printf("shown\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    poll->start(1);
}

int Application(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kr471"));
    kr471::Application application;
    if (!application.Start())
        return 2;
    ReportWhenExposed(application.Main());
    return QApplication::exec();
}

// The lateness of a 5 ms timer on the window's thread, once the window is up.
int Late(int argc, char** argv, int seconds) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kr471"));
    kr471::Application application;
    if (!application.Start())
        return 2;
    int lists = 0;
    QObject::connect(&application.Main(), &kr471::frmMain::CardSlotListed, [&lists] { ++lists; });
    constexpr int TickMs = 5;
    std::vector<double> late;
    QElapsedTimer clock;
    QElapsedTimer total;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (clock.isValid())
            late.push_back(std::max(0.0, double(clock.nsecsElapsed()) / 1e6 - TickMs));
        clock.start();
        if (total.elapsed() >= seconds * 1000)
            QCoreApplication::exit(0);
    });
    total.start();
    tick.start(TickMs);
    QApplication::exec();
    std::sort(late.begin(), late.end());
    if (late.empty())
        return 1;
    std::printf("window thread over %d s: %zu ticks, lateness max %.1f ms, p99 %.1f ms, median "
                "%.1f ms; drive lists applied %d\n",
                seconds, late.size(), late.back(), late[late.size() * 99 / 100],
                late[late.size() / 2], lists);
    return 0;
}

bool Measure(const QString& program, const QStringList& args, const QProcessEnvironment& env,
             double& ms) {
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    QByteArray line;
    while (!line.contains('\n')) {
        if (!p.waitForReadyRead(30000))
            return false;
        line += p.readAllStandardOutput();
    }
    ms = double(clock.nsecsElapsed()) / 1e6;
    p.waitForFinished(30000);
    return line.startsWith("shown");
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--application")
        return Application(argc, argv);
    if (mode == "--late")
        return Late(argc, argv, argc > 2 ? QByteArray(argv[2]).toInt() : 10);

    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? mode.toInt() : 15;
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    // A lock of its own: a copy of the program that runs on this desktop is not this one.
    QDir(home.path()).mkdir(QStringLiteral("run"));
    QFile::setPermissions(home.path() + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
    const QString bare = QStringLiteral(KR471_BARE_WINDOW);
    std::vector<double> appMs, bareMs, ratios;
    for (int i = 0; i < rounds + 1; ++i) {
        double a = 0, b = 0;
        // In turns, so that a change in the machine's load favours neither.
        if (!Measure(self, {QStringLiteral("--application")}, env, a) ||
            !Measure(bare, {}, env, b)) {
            std::fprintf(stderr, "a program did not report its window\n");
            return 1;
        }
        if (i == 0)
            continue; // the first round warms the file cache
        appMs.push_back(a);
        bareMs.push_back(b);
        ratios.push_back(a / b);
    }
    std::printf("rounds %d (medians): start to window exposed: application %.1f ms, bare Qt window "
                "with a menu bar %.1f ms, ratio %.2f (median of the pairs' ratios %.2f)\n",
                rounds, Median(appMs), Median(bareMs), Median(appMs) / Median(bareMs),
                Median(ratios));
    return 0;
}
