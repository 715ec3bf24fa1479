// Writes a full card through the card write (without and with the read-back check) and copies
// the same files with cp followed by sync onto a fresh card of the same kind, in the same run,
// and sets the times side by side. Cards are 128 MiB FAT16 images mounted through FUSE
// (scripts/test-card); the sentence files are real MP2 files made with sox and twolame.
//
//   bench_card_write [FILES] [KB] [ROUNDS]   FILES sentence files (default 110) of about KB
//                                            kilobytes each (default 1024), rounds (default 3)
//   bench_card_write prepare FILES KB DIR   only makes the files: DIR/kr471 is a program folder
//                                            (XDG_DATA_HOME=DIR) with the project "Bench", and
//                                            DIR/bench.stf its setting file, for timing the
//                                            whole kr471ctl write-card from outside
//
// 110 files of 1 MB fill most of a card; 512 files of 10 KB show what each file costs.
//
// Each round writes three fresh cards; the medians of the rounds are set side by side, since the
// machine's other work moves single times a lot.
#include "card/card_drives.h"
#include "card/card_writer.h"
#include "data/document.h"
#include "data/setting_writer.h"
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
#include <algorithm>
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

// The project: slots 1 to files name S001.MP2 and on.
void UseSlots(Document& doc, int files) {
    doc.CurrentSetting.Project.Name = QStringLiteral("Bench");
    doc.CurrentSetting.Card.Attribute |= CardAttr512Slots;
    for (int i = 0; i < files; ++i) {
        SentenceSlot& s = doc.CurrentSetting.Slots[std::size_t(i)];
        s.FileName = QStringLiteral("S%1.MP2").arg(i + 1, 3, 10, QChar('0'));
        s.Control = QStringLiteral("A%1").arg(i + 1, 3, 10, QChar('0'));
        s.SentenceNo = i + 1;
    }
}

// The program folder with its test tone, and files sentence files of about kb kilobytes in the
// project folder; their names, or none when sox or twolame failed.
QStringList MakeFiles(const QString& program, int files, int kb, const QString& work) {
    const QString project = program + "/Bench";
    QDir().mkpath(project);
    QFile::copy(QStringLiteral(KR471_SOURCE_DIR "/resources/SIN1KHZ.MP2"),
                program + "/SIN1KHZ.MP2");
    // At 64 kbit/s a second of MP2 is 8,000 bytes.
    const QString seconds = QString::number(kb * 1024.0 / 8000.0, 'f', 3);
    const QString wav = work + "/sine.wav";
    const QString one = work + "/one.mp2";
    if (!Run("sox", {"-D", "-n", "-r", "44100", "-c", "1", "-b", "16", wav, "synth", seconds,
                     "sine", "440"}) ||
        !Run("twolame", {"--quiet", "--mode", "mono", "--bitrate", "64", wav, one}))
        return {};
    QStringList names;
    for (int i = 0; i < files; ++i) {
        names << QStringLiteral("S%1.MP2").arg(i + 1, 3, 10, QChar('0'));
        QFile::copy(one, project + '/' + names.last());
    }
    out << files << " sentence files of " << QFileInfo(one).size() << " bytes\n";
    return names;
}

double WriteWithCardWriter(const QString& programFolder, const QString& mount, int files,
                           bool verify) {
    Document doc(programFolder);
    UseSlots(doc, files);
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
    if (argc == 5 && QByteArray(argv[1]) == "prepare") {
        const QString dir = QDir(QString::fromLocal8Bit(argv[4])).absolutePath();
        const QString program = dir + "/kr471";
        if (MakeFiles(program, std::clamp(atoi(argv[2]), 1, 512), std::max(1, atoi(argv[3])), dir)
                .isEmpty()) {
            out << "sox and twolame are needed\n";
            return 1;
        }
        Document doc(program);
        UseSlots(doc, std::clamp(atoi(argv[2]), 1, 512));
        doc.WorkSetting = doc.CurrentSetting;
        LinuxFileSystem fs;
        if (!SaveSettingFile(doc, dir + "/bench.stf", fs).Ok) {
            out << "cannot save " << dir << "/bench.stf\n";
            return 1;
        }
        out << "XDG_DATA_HOME=" << dir << " kr471ctl write-card " << dir << "/bench.stf CARD\n";
        return 0;
    }
    const int files = argc > 1 ? std::clamp(atoi(argv[1]), 1, 512) : 110;
    const int kb = argc > 2 ? std::max(1, atoi(argv[2])) : 1024;
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
    QTemporaryDir dir;
    const QString program = dir.filePath("program");
    const QString project = program + "/Bench";
    const QStringList names = MakeFiles(program, files, kb, dir.path());
    if (names.isEmpty()) {
        out << "sox and twolame are needed\n";
        return 1;
    }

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
    out << QStringLiteral("card write with check  %1 s  (%2 x cp + sync)\n")
               .arg(verified, 0, 'f', 2)
               .arg(verified / cp, 0, 'f', 2);
    return 0;
}
