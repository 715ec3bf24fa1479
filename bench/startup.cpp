// Start-up benchmark: the time from starting the process to its main window being shown, and the
// peak memory, for the application and for a minimal Qt Widgets program, both offscreen.
// Run without arguments; it starts both programs in turns and prints the medians and ratios.
#include "startup_common.h"

#include "shell/application.h"
#include "shell/frm_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace {

struct Run {
    double ms = 0;
    long peakKb = 0;
};

bool Measure(const QString& program, const QStringList& args, const QProcessEnvironment& env,
             Run& out) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    QByteArray line;
    while (!line.contains('\n')) {
        if (!p.waitForReadyRead(20000))
            return false;
        line += p.readAllStandardOutput();
    }
    out.ms = double(clock.nsecsElapsed()) / 1e6;
    const QList<QByteArray> parts = line.trimmed().split(' ');
    out.peakKb = parts.size() == 2 ? parts[1].toLong() : -1;
    p.waitForFinished(20000);
    return parts.value(0) == "shown";
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int Child(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kr471"));
    kr471::Application application;
    if (!application.Start())
        return 2;
    return kr471::bench::ReportShown(application.Main());
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && QByteArray(argv[1]) == "--child")
        return Child(argc, argv);

    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 15;
    const QString self = QCoreApplication::applicationFilePath();
    const QString minimal =
        QFileInfo(self).absolutePath() + QStringLiteral("/bench_startup_minimal");
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());

    std::vector<double> appMs, minMs, appKb, minKb;
    for (int i = 0; i < rounds + 1; ++i) {
        Run a, m;
        // Alternating the two keeps a change in the machine's load from favouring either.
        if (!Measure(self, {QStringLiteral("--child")}, env, a) || !Measure(minimal, {}, env, m)) {
            std::fprintf(stderr, "a program did not report its window\n");
            return 1;
        }
        if (i == 0)
            continue; // the first round warms the file cache
        appMs.push_back(a.ms);
        minMs.push_back(m.ms);
        appKb.push_back(double(a.peakKb));
        minKb.push_back(double(m.peakKb));
    }
    const double am = Median(appMs), mm = Median(minMs), ak = Median(appKb), mk = Median(minKb);
    std::printf("rounds %d (medians)\n", rounds);
    std::printf("start to window shown: application %.1f ms, minimal %.1f ms, ratio %.2f\n", am, mm,
                am / mm);
    std::printf("peak memory:           application %.0f kB, minimal %.0f kB, ratio %.2f\n", ak, mk,
                ak / mk);
    return 0;
}
