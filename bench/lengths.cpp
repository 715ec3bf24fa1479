// kr471ctl lengths of the largest document against its yardstick, timed from outside with
// farm-bench:
//
//   bench_lengths setup DIR      make DIR/big.stf: 512 slots, each with its own sentence file
//                                (three seconds, 64 kbit/s, made with sox and twolame), and 64
//                                programs of 128 sentence steps; DIR/xdg is the data folder
//   bench_lengths headers DIR    the yardstick's second half: read every sentence file of the
//                                project once and walk its frame headers, in the plainest code
//
//   farm-bench --vs "sh -c 'XDG_DATA_HOME=DIR/xdg kr471ctl check DIR/big.stf &&
//                           bench_lengths headers DIR'" \
//       -- env XDG_DATA_HOME=DIR/xdg kr471ctl lengths DIR/big.stf
#include "data/document.h"
#include "data/setting_writer.h"
#include "platform/linux_file_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>

using namespace kr471;

namespace {

QTextStream out(stdout);

bool Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString ProjectFolder(const QString& dir) {
    return dir + "/xdg/kr471/Big";
}

int Setup(const QString& dir) {
    const QString project = ProjectFolder(dir);
    QDir().mkpath(project);
    const QString wav = dir + "/say.wav";
    const QString one = dir + "/say.mp2";
    if (!Run("sox", {"-D", "-n", "-r", "44100", "-c", "1", "-b", "16", wav, "synth", "3", "sine",
                     "440"}) ||
        !Run("twolame", {"--quiet", "--mode", "mono", "--bitrate", "64", wav, one})) {
        out << "sox or twolame failed\n";
        return 1;
    }
    Document doc(dir + "/xdg/kr471");
    doc.NewSetting();
    doc.WorkSetting.Project.Name = "Big";
    doc.WorkSetting.Card.Attribute |= CardAttr512Slots;
    for (int i = 0; i < SlotCount; ++i) {
        SentenceSlot& s = doc.WorkSetting.Slots[std::size_t(i)];
        s.FileName = QStringLiteral("S%1.MP2").arg(i + 1, 3, 10, QChar('0'));
        s.Control = QStringLiteral("A%1").arg(i + 1, 3, 10, QChar('0'));
        s.SentenceNo = i + 1;
        QFile::remove(project + '/' + s.FileName);
        if (!QFile::copy(one, project + '/' + s.FileName)) {
            out << "cannot copy into " << project << '\n';
            return 1;
        }
    }
    for (int p = 0; p < ProgramCount; ++p)
        for (int s = 0; s < StepCount; ++s)
            doc.WorkSetting.Steps[std::size_t(p)][std::size_t(s)] =
                QStringLiteral("%1").arg((p * StepCount + s) % SlotCount + 1, 4, 10, QChar('0'));
    doc.ApplyEdits(SecAll);
    LinuxFileSystem fs;
    if (!SaveSettingFile(doc, dir + "/big.stf", fs).Ok) {
        out << "cannot save " << dir << "/big.stf\n";
        return 1;
    }
    out << "made " << dir << "/big.stf and " << SlotCount << " files in " << project << '\n';
    return 0;
}

// Every file read whole and its Layer II frames stepped through by their headers.
int Headers(const QString& dir) {
    static const int Rates[16] = {0,   32,  48,  56,  64,  80,  96,  112,
                                  128, 160, 192, 224, 256, 320, 384, 0};
    const QDir project(ProjectFolder(dir));
    qint64 frames = 0;
    for (const QString& name : project.entryList({"*.MP2"}, QDir::Files)) {
        QFile f(project.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray b = f.readAll();
        qint64 at = 0;
        while (at + 4 <= b.size()) {
            const int rate = Rates[quint8(b[at + 2]) >> 4];
            if (rate == 0)
                break;
            at += 144 * rate * 1000 / 44100 + ((quint8(b[at + 2]) >> 1) & 1);
            ++frames;
        }
    }
    out << frames << " frames\n";
    return frames > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == "setup")
        return Setup(args[1]);
    if (args.size() == 2 && args[0] == "headers")
        return Headers(args[1]);
    out << "usage: bench_lengths setup DIR | headers DIR\n";
    return 64;
}
