// Writes a full card through the card write (without and with the read-back check) and copies
// the same files with cp followed by sync onto a fresh card of the same kind, in the same run,
// and sets the times side by side. Cards are 128 MiB FAT16 images mounted through FUSE
// (scripts/test-card); the sentence files are real MP2 files made with sox and twolame.
//
//   bench_card_write [MIB] [ROUNDS]   MIB of sentence files (default 110), rounds (default 3)
//
// Each round writes three fresh cards; the medians of the rounds are set side by side, since the
// machine's other work moves single times a lot.
#include "card/card_drives.h"
#include "card/card_writer.h"
#include "data/document.h"
#include "platform/linux_drive_list.h"
#include "platform/linux_file_system.h"
#include "platform/prompter.h"
#include "walk_through.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdlib>

using namespace kr471;

namespace {

QTextStream out(stdout);

bool Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

const QString TestCard = QStringLiteral(KR471_SOURCE_DIR "/scripts/test-card");

// A fresh 128 MiB card mounted at folder/name; "" when it cannot be made.
QString FreshCard(const QString& folder, const QString& name) {
    const QString image = folder + '/' + name + ".img";
    const QString mount = folder + '/' + name;
    if (!Run(TestCard, {"make", image, "128", "16", "BENCH"}) ||
        !Run(TestCard, {"mount", image, mount}))
        return {};
    return QDir(mount).canonicalPath();
}

class PrintingPrompter : public Prompter {
public:
    void Message(const QString& text, PromptIcon) override { out << "  message: " << text << '\n'; }
    PromptAnswer Ask(PromptId, const QString& text, PromptButtons, PromptIcon) override {
        out << "  question (answered Cancel): " << text << '\n';
        return PromptAnswer::Cancel;
    }
};

double WriteWithCardWriter(const QString& programFolder, const QString& mount, int files,
                           bool verify) {
    Document doc(programFolder);
    doc.CurrentSetting.Project.Name = QStringLiteral("Bench");
    doc.CurrentSetting.Card.Attribute |= CardAttr512Slots;
    for (int i = 0; i < files; ++i) {
        SentenceSlot& s = doc.CurrentSetting.Slots[std::size_t(i)];
        s.FileName = QStringLiteral("S%1.MP2").arg(i + 1, 3, 10, QChar('0'));
        s.Control = QStringLiteral("A%1").arg(i + 1, 3, 10, QChar('0'));
        s.SentenceNo = i + 1;
    }
    doc.CardSlot = mount;
    LinuxFileSystem fs;
    LinuxDriveList drives;
    CardDrives cards(doc, drives);
    PrintingPrompter prompter;
    CardWriter writer(doc, cards, fs, prompter);
    writer.SetVerify(verify);
    QElapsedTimer t;
    t.start();
    const bool ended = writer.WriteCard(false);
    const double seconds = t.nsecsElapsed() / 1e9;
    if (!ended)
        out << "  the card write did not run to its end\n";
    return seconds;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int mib = argc > 1 ? std::max(1, atoi(argv[1])) : 110;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QTemporaryDir dir;
    const QString program = dir.filePath("program");
    const QString project = program + "/Bench";
    QDir().mkpath(project);
    QFile::copy(QStringLiteral(KR471_SOURCE_DIR "/resources/SIN1KHZ.MP2"),
                program + "/SIN1KHZ.MP2");
    // One MiB of MP2 is about 131 seconds at 64 kbit/s.
    const QString wav = dir.filePath("sine.wav");
    const QString one = dir.filePath("one.mp2");
    if (!Run("sox", {"-D", "-n", "-r", "44100", "-c", "1", "-b", "16", wav, "synth", "131", "sine",
                     "440"}) ||
        !Run("twolame", {"--quiet", "--mode", "mono", "--bitrate", "64", wav, one})) {
        out << "sox and twolame are needed\n";
        return 1;
    }
    const qint64 size = QFileInfo(one).size();
    const int files = int(qint64(mib) * 1024 * 1024 / size);
    QStringList names;
    for (int i = 0; i < files; ++i) {
        names << QStringLiteral("S%1.MP2").arg(i + 1, 3, 10, QChar('0'));
        QFile::copy(one, project + '/' + names.last());
    }
    out << files << " sentence files of " << size << " bytes\n";

    std::vector<double> cps, writes, verifieds;
    for (int round = 0; round < rounds; ++round) {
        const QString a = FreshCard(dir.path(), "cp");
        const QString b = FreshCard(dir.path(), "write");
        const QString c = FreshCard(dir.path(), "verify");
        if (a.isEmpty() || b.isEmpty() || c.isEmpty()) {
            out << "cannot make and mount the test cards (fusefat, /dev/fuse)\n";
            return 1;
        }
        QElapsedTimer t;
        t.start();
        QDir().mkpath(a + "/CONTENTS");
        QStringList cpArgs{program + "/SIN1KHZ.MP2"};
        for (const QString& n : names)
            cpArgs << project + '/' + n;
        cpArgs << a + "/CONTENTS/";
        Run("cp", cpArgs);
        Run("sync", {"-f", a});
        cps.push_back(t.nsecsElapsed() / 1e9);
        writes.push_back(WriteWithCardWriter(program, b, files, false));
        verifieds.push_back(WriteWithCardWriter(program, c, files, true));
        for (const QString& m : {a, b, c}) {
            Run(TestCard, {"unmount", m});
            QFile::remove(m + ".img");
        }
        out << QStringLiteral("round %1: cp + sync %2 s, card write %3 s, with check %4 s\n")
                   .arg(round + 1)
                   .arg(cps.back(), 0, 'f', 2)
                   .arg(writes.back(), 0, 'f', 2)
                   .arg(verifieds.back(), 0, 'f', 2);
        out.flush();
    }
    const double cp = bench::Median(cps);
    const double write = bench::Median(writes);
    const double verified = bench::Median(verifieds);
    out << "medians of " << rounds << " rounds\n";
    out << QStringLiteral("cp + sync              %1 s\n").arg(cp, 0, 'f', 2);
    out << QStringLiteral("card write             %1 s  (%2 x cp + sync)\n")
               .arg(write, 0, 'f', 2)
               .arg(write / cp, 0, 'f', 2);
    out << QStringLiteral("card write with check  %1 s  (the check adds %2 s)\n")
               .arg(verified, 0, 'f', 2)
               .arg(verified - write, 0, 'f', 2);
    return 0;
}
