#include "card/card_image.h"

#include "card/card_writer.h"
#include "platform/fat_boot_sector.h"
#include "platform/file_system.h"
#include "platform/log_categories.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace kr471 {

namespace {

// A program by name: on the path, or in the system folders a user's path may lack.
QString Locate(const QString& program) {
    if (program.contains('/'))
        return program;
    QStringList folders = qEnvironmentVariable("PATH").split(':', Qt::SkipEmptyParts);
    folders << QStringLiteral("/usr/sbin") << QStringLiteral("/sbin");
    const QString found = QStandardPaths::findExecutable(program, folders);
    return found.isEmpty() ? program : found;
}

constexpr qint64 Mib = 1024 * 1024;
// How long a program may start, and stay silent, before it is given up: mkfs.fat writes a few
// sectors; mcopy names each file as it begins it, and a file of a card is a few MiB.
constexpr int StartLimitMs = 10'000;
constexpr int MkfsLimitMs = 30'000;
constexpr int CopyQuietLimitMs = 60'000;
constexpr int KillLimitMs = 5'000;
constexpr int PollMs = 10;
// Arguments of one mcopy at most, well below what the system takes for a command line.
constexpr qsizetype ArgumentBytesLimit = 96 * 1024;

// The image's layout as mkfs.fat made it, for the room the files need.
struct Layout {
    qint64 sectorBytes = 0;
    qint64 clusterBytes = 0;
    qint64 fixedSectors = 0; // reserved and root folder sectors
    qint64 fatCount = 0;
    qint64 clusters = 0; // of the image as made
};

std::optional<Layout> ReadLayout(const QString& part) {
    QFile file(part);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray sector = file.read(512);
    const std::optional<FatBootSector> boot = ParseFatBootSector(sector);
    if (!boot || boot->fat32 || boot->bytesPerSector == 0 || boot->sectorsPerCluster == 0)
        return std::nullopt;
    const qint64 rootEntries = quint8(sector[17]) | (quint8(sector[18]) << 8);
    Layout layout;
    layout.sectorBytes = boot->bytesPerSector;
    layout.clusterBytes = qint64(boot->bytesPerSector) * boot->sectorsPerCluster;
    layout.fixedSectors =
        boot->reservedSectors + (rootEntries * 32 + layout.sectorBytes - 1) / layout.sectorBytes;
    layout.fatCount = boot->fatCount;
    layout.clusters = (qint64(boot->totalSectors) - layout.fixedSectors -
                       qint64(boot->fatCount) * boot->fatSectors) /
                      boot->sectorsPerCluster;
    return layout;
}

// Clusters an image of mib MiB holds with this layout: its FATs take two bytes per cluster.
qint64 ClustersOf(const Layout& layout, qint64 mib) {
    const qint64 sectors = mib * Mib / layout.sectorBytes;
    const qint64 fatSectors =
        ((mib * Mib / layout.clusterBytes + 2) * 2 + layout.sectorBytes - 1) / layout.sectorBytes;
    const qint64 data = sectors - layout.fixedSectors - layout.fatCount * fatSectors;
    return data / (layout.clusterBytes / layout.sectorBytes);
}

qint64 ClustersFor(qint64 bytes, qint64 clusterBytes) {
    return (bytes + clusterBytes - 1) / clusterBytes;
}

// The folder a card path is in ("" for the root) and its name there.
QString FolderOf(const QString& cardPath) {
    const qsizetype slash = cardPath.lastIndexOf('/');
    return slash < 0 ? QString() : cardPath.left(slash);
}
QString NameOf(const QString& cardPath) {
    return cardPath.mid(cardPath.lastIndexOf('/') + 1);
}

} // namespace

QString CardLabelProblem(const QString& label) {
    if (label.isEmpty())
        return QStringLiteral("the label is empty");
    if (label.size() > 11)
        return QStringLiteral("a label has at most 11 characters");
    for (const QChar c : label) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                             QStringLiteral(" !#$%&'()-@^_`{}~").contains(c);
        if (!allowed)
            return QStringLiteral("a label holds upper-case letters, digits, blanks and "
                                  "!#$%&'()-@^_`{}~ only, not \"%1\"")
                .arg(c);
    }
    if (label.startsWith(' '))
        return QStringLiteral("a label does not begin with a blank");
    return {};
}

CardImageJob::CardImageJob(CardSource source, FileSystem& fs, QString image, int mib, QString label)
    : source_(std::move(source)), fs_(fs), image_(std::move(image)), mib_(mib),
      label_(std::move(label)) {}

// What mtools copies from: a private folder holding each file under its card name (a link to
// the source, or the setting file's records), so that the names handed to mcopy are absolute
// paths of our own, in the card's letter case.
struct CardImageJob::Staged {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/kr471-image-XXXXXX")};
    QString Home() const { return dir.filePath(QStringLiteral("home")); }
    QString Root() const { return dir.filePath(QStringLiteral("root")); }
    QString Contents() const { return dir.filePath(QStringLiteral("contents")); }
    QList<qint64> sizes; // by file of the contents
    qint64 total = 0;
};

QString CardImageJob::RunProgram(const QString& program, const QStringList& args, int quietLimitMs,
                                 JobProgress& progress,
                                 const std::function<bool(const QString&)>& onLine,
                                 const std::function<void()>& whileRunning) {
    QProcess p;
    p.setProcessEnvironment(environment_);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The tool ends with the thread that waits for it, even when this program is killed.
    const pid_t parent = ::getpid();
    p.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
    QElapsedTimer took;
    took.start();
    p.start(Locate(program), args);
    const auto giveUp = [&] {
        p.kill();
        p.waitForFinished(KillLimitMs);
    };
    if (!p.waitForStarted(StartLimitMs)) {
        giveUp();
        return program + QStringLiteral(": ") + p.errorString();
    }
    QByteArray said;
    QElapsedTimer quiet;
    quiet.start();
    for (;;) {
        const bool ended = p.waitForFinished(PollMs) || p.state() == QProcess::NotRunning;
        while (p.canReadLine()) {
            const QByteArray line = p.readLine();
            said += line;
            quiet.restart();
            if (!onLine(QString::fromLocal8Bit(line).trimmed())) {
                giveUp();
                return {};
            }
        }
        if (ended)
            break;
        if (whileRunning)
            whileRunning();
        if (progress.StopWanted()) {
            stopped_ = true;
            giveUp();
            return {};
        }
        if (quiet.elapsed() > quietLimitMs) {
            giveUp();
            qCDebug(LogImage) << program << "gave no sign for" << quietLimitMs << "ms";
            return QStringLiteral("%1 did not answer within %2 s")
                .arg(program)
                .arg(quietLimitMs / 1000);
        }
    }
    said += p.readAll();
    qCDebug(LogImage) << program << args.size() << "arguments, ended after" << took.elapsed()
                      << "ms with" << p.exitStatus() << p.exitCode();
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return {};
    // What the tool says, without the names it tells of as it copies.
    QStringList words;
    for (const QString& line : QString::fromLocal8Bit(said).split('\n', Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1String("Copying ")))
            words << line.trimmed();
    if (!words.isEmpty())
        return words.join('\n');
    return p.exitStatus() == QProcess::NormalExit
               ? QStringLiteral("%1 ended with the exit status %2").arg(program).arg(p.exitCode())
               : QStringLiteral("%1 ended abnormally").arg(program);
}

void CardImageJob::Run(JobProgress& progress, Prompter& prompter) {
    made_ = false;
    stopped_ = false;
    contents_ = ContentsOfCardWrite(source_, fs_);
    if (!contents_.Error.isEmpty()) {
        prompter.Message(contents_.Error, PromptIcon::Information);
        return;
    }
    if (askReplace_ && fs_.FileExists(image_)) {
        const QString question = QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                     .arg(QFileInfo(image_).fileName());
        if (prompter.Ask(PromptId::ReplaceFile, question, PromptButtons::YesNo,
                         PromptIcon::Warning) != PromptAnswer::Yes) {
            stopped_ = true;
            return;
        }
    }
    Staged staged;
    if (!staged.dir.isValid()) {
        prompter.Message(staged.dir.errorString(), PromptIcon::Information);
        return;
    }
    for (const CardFile& file : contents_.Files) {
        const FsValue<qint64> size = file.Source.isEmpty()
                                         ? FsValue<qint64>::Done(file.Bytes.size())
                                         : fs_.FileSize(file.Source);
        if (!size) {
            prompter.Message(size.ErrorText, PromptIcon::Information);
            return;
        }
        staged.sizes << size.Value;
        staged.total += size.Value;
    }
    // Whatever a user's mtools configuration holds (a pipe, a link to a device), it is not read:
    // mtools reads ~/.mtoolsrc even beside MTOOLSRC, so its home is an empty folder of ours.
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert(QStringLiteral("HOME"), staged.Home());
    environment_.insert(QStringLiteral("MTOOLSRC"), QStringLiteral("/dev/null"));
    // No geometry checks meant for floppy disks.
    environment_.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));
    if (!QDir().mkpath(staged.Home()) ||
        !QDir().mkpath(staged.Root() + u'/' + QString::fromLatin1(CardContentsName)) ||
        !QDir().mkpath(staged.Contents())) {
        prompter.Message(QStringLiteral("The folder %1 cannot be made.").arg(staged.dir.path()),
                         PromptIcon::Information);
        return;
    }
    for (const CardFile& file : contents_.Files) {
        const QString folder = FolderOf(file.Path).isEmpty() ? staged.Root() : staged.Contents();
        QFile staging(folder + u'/' + NameOf(file.Path));
        const bool put =
            file.Source.isEmpty()
                ? staging.open(QIODevice::WriteOnly) &&
                      staging.write(file.Bytes) == file.Bytes.size() && staging.flush()
                : QFile::link(QFileInfo(file.Source).absoluteFilePath(), staging.fileName());
        if (!put) {
            prompter.Message(staging.errorString(), PromptIcon::Information);
            return;
        }
    }
    // Built beside the target, so that the rename is one step; unnamed until it is whole.
    FsValue<std::unique_ptr<PartFile>> part = fs_.CreatePartFile(image_, qint64(mib_) * Mib);
    if (!part) {
        prompter.Message(part.ErrorText, PromptIcon::Information);
        return;
    }
    qCDebug(LogImage) << "making" << image_ << mib_ << "MiB of" << contents_.Files.size()
                      << "files," << staged.total << "bytes, in" << part.Value->Path();
    if (!Fill(*part.Value, staged, progress, prompter))
        return;
    if (const FsResult committed = part.Value->Commit(); !committed) {
        prompter.Message(committed.ErrorText, PromptIcon::Information);
        return;
    }
    qCDebug(LogImage) << "image" << image_ << "made";
    made_ = true;
}

bool CardImageJob::Fill(PartFile& partFile, const Staged& staged, JobProgress& progress,
                        Prompter& prompter) {
    const QString part = partFile.Path();
    const auto failed = [&](const QString& why) {
        qCDebug(LogImage) << "image not made:" << why;
        prompter.MessageWithDetail(QStringLiteral("The card image cannot be made."), why,
                                   PromptIcon::Information);
        return false;
    };
    const auto silent = [](const QString&) { return true; };
    if (const QString why = RunProgram(
            programs_.mkfs,
            {QStringLiteral("-F"), QStringLiteral("16"), QStringLiteral("-n"), label_, part},
            MkfsLimitMs, progress, silent);
        !why.isEmpty())
        return failed(why);
    if (stopped_)
        return false;

    // The room the files take: a file takes whole clusters, a folder entry 32 bytes (and one
    // more for each 13 characters of a long name).
    const std::optional<Layout> layout = ReadLayout(part);
    if (!layout)
        return failed(QStringLiteral("mkfs.fat made no FAT16 volume"));
    qint64 needed = 0;
    qint64 entries = 2; // "." and ".."
    for (qsizetype i = 0; i < contents_.Files.size(); ++i) {
        needed += ClustersFor(staged.sizes[i], layout->clusterBytes);
        if (!FolderOf(contents_.Files[i].Path).isEmpty())
            entries += 1 + (NameOf(contents_.Files[i].Path).size() + 12) / 13;
    }
    needed += ClustersFor(entries * 32, layout->clusterBytes);
    if (needed > layout->clusters) {
        qint64 mib = mib_ + 1;
        while (ClustersOf(*layout, mib) < needed)
            ++mib;
        if (mib > CardImageLargestMib)
            return failed(QStringLiteral("The files need a card image of %1 MiB, more than a "
                                         "card holds (%2 MiB).")
                              .arg(mib)
                              .arg(CardImageLargestMib));
        return failed(QStringLiteral("The files need a card image of at least %1 MiB, not %2 MiB.")
                          .arg(mib)
                          .arg(mib_));
    }

    // Each file is told as mcopy begins it ("Copying NAME"), in the order of the contents.
    progress.Begin(int(contents_.Files.size()), staged.total);
    qsizetype next = 0;     // the next file to be begun
    qsizetype current = -1; // the file being copied
    const auto finishCurrent = [&] {
        if (current >= 0)
            progress.FinishFile(staged.sizes[current]);
        current = -1;
    };
    const auto begin = [&](qsizetype i) {
        finishCurrent();
        if (progress.StopWanted()) {
            stopped_ = true;
            return false;
        }
        progress.StartFile(NameOf(contents_.Files[i].Path));
        current = i;
        next = i + 1;
        return true;
    };
    // Runs mcopy over the files up to to into the folder target; the root's files come with
    // the (empty) staged CONTENTS folder, which makes that folder on the image.
    const auto copy = [&](qsizetype to, const QStringList& sources, const QString& target,
                          bool recursive) {
        QStringList args{QStringLiteral("-i"), part, QStringLiteral("-D"), QStringLiteral("o"),
                         QStringLiteral("-v")};
        if (recursive)
            args << QStringLiteral("-s");
        args << sources << target;
        const QString why = RunProgram(
            programs_.mcopy, args, CopyQuietLimitMs, progress,
            [&](const QString& line) {
                if (!line.startsWith(QLatin1String("Copying ")) || next >= to)
                    return true;
                if (line.mid(8) != NameOf(contents_.Files[next].Path))
                    return true;
                return begin(next);
            },
            // The image goes to the disk as it is filled, not all at once at the end.
            [&] { partFile.StartWriteBack(); });
        if (!why.isEmpty())
            return failed(why);
        if (stopped_)
            return false;
        // A file mcopy did not name (it names each, but its words may change) is done too.
        while (next < to)
            if (!begin(next))
                return false;
        finishCurrent();
        return true;
    };

    if (progress.StopWanted()) {
        stopped_ = true;
        return false;
    }
    qsizetype rootFiles = 0;
    QStringList rootSources;
    while (rootFiles < contents_.Files.size() &&
           FolderOf(contents_.Files[rootFiles].Path).isEmpty())
        rootSources << staged.Root() + u'/' + NameOf(contents_.Files[rootFiles++].Path);
    rootSources << staged.Root() + u'/' + QString::fromLatin1(CardContentsName);
    if (!copy(rootFiles, rootSources, QStringLiteral("::/"), true))
        return false;
    const QString contentsTarget =
        QStringLiteral("::/") + QString::fromLatin1(CardContentsName) + u'/';
    for (qsizetype from = rootFiles; from < contents_.Files.size();) {
        QStringList sources;
        qsizetype bytes = 0;
        qsizetype to = from;
        for (; to < contents_.Files.size() && bytes < ArgumentBytesLimit; ++to) {
            sources << staged.Contents() + u'/' + NameOf(contents_.Files[to].Path);
            bytes += sources.last().size() + 1;
        }
        if (!copy(to, sources, contentsTarget, false))
            return false;
        from = to;
    }
    return true;
}

} // namespace kr471
