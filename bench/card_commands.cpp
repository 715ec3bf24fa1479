// The installers' card commands against their yardsticks, each a whole kr471ctl run:
//
//   bench_card_commands farm DIR [CARDS] [ROUNDS]
//       write-card of a project onto CARDS cards at once (default 8) against the same onto one
//       card alone, each round on fresh cards
//   bench_card_commands image DIR [ROUNDS]
//       image of the project against write-card of it onto one fresh card
//   bench_card_commands setup DIR [CARDS] [FILES]
//       make the project (of FILES sentence files) and CARDS mounted cards in DIR and leave them,
//       for timing the commands from outside; a card write onto a card that holds the project
//       needs room for it once more, so for runs one after the other FILES stays below 60
//   bench_card_commands teardown DIR         unmount what setup left
//
// The project has 110 sentence files (unless told) of about 1 MiB (sox and twolame make them); the
// cards are 128 MiB FAT16 images mounted through FUSE (scripts/test-card). DIR must be empty or
// new.
#include "data/document.h"
#include "data/setting_writer.h"
#include "platform/linux_file_system.h"
#include "walk_through.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <cstdlib>

using namespace kr471;

namespace {

QTextStream out(stdout);
const QString TestCard = QStringLiteral(KR471_SOURCE_DIR "/scripts/test-card");
int Files = 110;

bool Run(const QString& program, const QStringList& args, const QString& dataHome = {}) {
    QProcess p;
    if (!dataHome.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", dataHome);
        p.setProcessEnvironment(env);
    }
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The project "Bench" saved as DIR/bench.stf with its sentence files; false when they cannot be
// made.
bool MakeProject(const QString& dir) {
    const QString program = dir + "/xdg/kr471";
    const QString project = program + "/Bench";
    QDir().mkpath(project);
    // One MiB of MP2 is about 131 seconds at 64 kbit/s.
    const QString wav = dir + "/sine.wav";
    const QString one = dir + "/one.mp2";
    if (!Run("sox", {"-D", "-n", "-r", "44100", "-c", "1", "-b", "16", wav, "synth", "131", "sine",
                     "440"}) ||
        !Run("twolame", {"--quiet", "--mode", "mono", "--bitrate", "64", wav, one}))
        return false;
    Document doc(program);
    doc.NewSetting();
    doc.WorkSetting.Project.Name = "Bench";
    for (int i = 0; i < Files; ++i) {
        SentenceSlot& s = doc.WorkSetting.Slots[std::size_t(i)];
        s.FileName = QStringLiteral("S%1.MP2").arg(i + 1, 3, 10, QChar('0'));
        s.Control = QStringLiteral("A%1").arg(i + 1, 3, 10, QChar('0'));
        s.SentenceNo = i + 1;
        QFile::copy(one, project + '/' + s.FileName);
    }
    doc.ApplyEdits(SecAll);
    LinuxFileSystem fs;
    return SaveSettingFile(doc, dir + "/bench.stf", fs).Ok;
}

// Fresh mounted cards DIR/card1 ...; their mount points, or none when one cannot be made.
QStringList FreshCards(const QString& dir, int count) {
    QStringList cards;
    for (int i = 1; i <= count; ++i) {
        const QString image = dir + QStringLiteral("/card%1.img").arg(i);
        const QString mount = dir + QStringLiteral("/card%1").arg(i);
        if (!Run(TestCard, {"make", image, "128", "16", "BENCH"}) ||
            !Run(TestCard, {"mount", image, mount}))
            return {};
        cards << QDir(mount).canonicalPath();
    }
    return cards;
}

void Release(const QString& dir) {
    for (const QString& name : QDir(dir).entryList({"card*"}, QDir::Dirs)) {
        Run(TestCard, {"unmount", dir + '/' + name});
        QFile::remove(dir + '/' + name + ".img");
    }
}

// Seconds of one kr471ctl run.
double Timed(const QString& dir, const QStringList& args) {
    QElapsedTimer t;
    t.start();
    if (!Run(QStringLiteral(KR471_CTL), args, dir + "/xdg"))
        out << "  kr471ctl " << args.join(' ') << " failed\n";
    return t.nsecsElapsed() / 1e9;
}

void Report(const char* what, std::vector<double> a, const char* against, std::vector<double> b) {
    const double ma = bench::Median(a);
    const double mb = bench::Median(b);
    out << QStringLiteral("%1 %2 s, %3 %4 s: %5 x\n")
               .arg(what)
               .arg(ma, 0, 'f', 2)
               .arg(against)
               .arg(mb, 0, 'f', 2)
               .arg(ma / mb, 0, 'f', 2);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        out << "usage: bench_card_commands farm|image|setup|teardown DIR [COUNT] [ROUNDS]\n";
        return 64;
    }
    const QString mode = args[0];
    const QString dir = QDir(args[1]).absolutePath();
    if (mode == "teardown") {
        Release(dir);
        return 0;
    }
    const int cards = args.size() > 2 ? std::max(1, args[2].toInt()) : 8;
    const int rounds = args.size() > (mode == "farm" ? 3 : 2)
                           ? std::max(1, args[mode == "farm" ? 3 : 2].toInt())
                           : 3;
    QDir().mkpath(dir);
    const QString stf = dir + "/bench.stf";
    if (mode == "setup") {
        if (args.size() > 3)
            Files = std::clamp(args[3].toInt(), 1, 512);
        if (!MakeProject(dir)) {
            out << "sox and twolame are needed\n";
            return 1;
        }
        const QStringList made = FreshCards(dir, cards);
        out << stf << '\n' << made.join('\n') << '\n';
        return made.isEmpty() ? 1 : 0;
    }
    if (!MakeProject(dir)) {
        out << "sox and twolame are needed\n";
        return 1;
    }
    std::vector<double> a, b;
    for (int round = 0; round < rounds; ++round) {
        const QStringList fresh = FreshCards(dir, mode == "farm" ? cards + 1 : 1);
        if (fresh.isEmpty()) {
            out << "cannot make and mount the cards (fusefat, /dev/fuse)\n";
            Release(dir);
            return 1;
        }
        if (mode == "farm") {
            b.push_back(Timed(dir, {"write-card", stf, fresh[0]}));
            a.push_back(Timed(dir, QStringList{"write-card", stf} + fresh.mid(1)));
        } else {
            a.push_back(Timed(dir, {"image", "--size", "128", stf, dir + "/bench.img"}));
            b.push_back(Timed(dir, {"write-card", stf, fresh[0]}));
        }
        out << QStringLiteral("round %1: %2 s against %3 s\n")
                   .arg(round + 1)
                   .arg(a.back(), 0, 'f', 2)
                   .arg(b.back(), 0, 'f', 2);
        out.flush();
        Release(dir);
    }
    if (mode == "farm")
        Report(qPrintable(QStringLiteral("%1 cards at once").arg(cards)), a, "one card", b);
    else
        Report("image", a, "write-card onto a card", b);
    return 0;
}
