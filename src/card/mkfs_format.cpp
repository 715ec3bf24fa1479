#include "card/mkfs_format.h"

#include "platform/mount_table.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace kr471 {

namespace {

bool IsFuse(const MountEntry& e) {
    return e.fsType == QLatin1String("fuse") || e.fsType.startsWith(QLatin1String("fuse."));
}

// The mount options of a kernel mount again: those of the mount and of its file system, each
// once; the file system's "rw" or "ro" follows the mount's.
QString KernelOptions(const MountEntry& e) {
    QStringList options = e.options.split(',', Qt::SkipEmptyParts);
    for (const QString& o : e.superOptions.split(',', Qt::SkipEmptyParts))
        if (o != QLatin1String("rw") && o != QLatin1String("ro") && !options.contains(o))
            options.append(o);
    return options.join(',');
}

// A program by name as the system finds it; system folders too, which a user's PATH may lack.
QString Locate(const QString& program) {
    if (program.contains('/'))
        return program;
    QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(program, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    return found.isEmpty() ? program : found;
}

} // namespace

MkfsFormat::MkfsFormat(QObject* parent)
    : MkfsFormat(Programs(), QString::fromLatin1(MountInfoPath), parent) {}

MkfsFormat::MkfsFormat(Programs programs, QString mountInfo, QObject* parent)
    : VolumeFormat(parent), programs_(std::move(programs)), mountInfo_(std::move(mountInfo)) {
    poll_.setInterval(PollIntervalMs);
    connect(&poll_, &QTimer::timeout, this, &MkfsFormat::Poll);
}

MkfsFormat::~MkfsFormat() {
    Abandon();
}

QStringList MkfsFormat::UnmountCommand(const Programs& programs, const FormatTarget& target) {
    if (IsFuse(target.mount))
        return {programs.fusermount, QStringLiteral("-u"), target.drive.name};
    return {programs.umount, target.drive.name};
}

QStringList MkfsFormat::MkfsCommand(const Programs& programs, const FormatTarget& target,
                                    const QString& label) {
    QStringList command{programs.mkfs};
    // A card without a partition table holds its file system on the whole device, which
    // mkfs.fat refuses unless told that this is meant.
    if (QFileInfo(target.drive.source).exists() && !QFileInfo(target.drive.source).isFile())
        command << QStringLiteral("-I");
    command << QStringLiteral("-F") << QStringLiteral("16");
    if (!label.isEmpty())
        command << QStringLiteral("-n") << label;
    command << QStringLiteral("--") << target.drive.source;
    return command;
}

QStringList MkfsFormat::MountCommand(const Programs& programs, const FormatTarget& target) {
    const QString& source = target.drive.source;
    if (IsFuse(target.mount)) {
        const QString mode =
            IsReadOnlyMount(target.mount) ? QStringLiteral("ro") : QStringLiteral("rw+");
        return {programs.fusefat, QStringLiteral("-o"), mode + QStringLiteral(",fsname=") + source,
                source, target.drive.name};
    }
    return {programs.mount,       QStringLiteral("-t"),        target.mount.fsType,
            QStringLiteral("-o"), KernelOptions(target.mount), source,
            target.drive.name};
}

void MkfsFormat::Start(const FormatTarget& target, const QString& label) {
    target_ = target;
    label_ = label;
    active_ = true;
    unmounted_ = false;
    mounting_ = false;
    // A FUSE source with a comma would split the fsname option; such a volume is not touched.
    if (IsFuse(target.mount) && target.drive.source.contains(',')) {
        Fail(QStringLiteral("mount again"),
             QStringLiteral("the image path holds a comma: ") + target.drive.source);
        return;
    }
    // A file manager or a drive listing looking at the volume just then makes it busy for a
    // moment: the unmount is tried a few times.
    Run(
        UnmountCommand(programs_, target_),
        [this] {
            // From here on a format that does not happen mounts the card again.
            unmounted_ = true;
            // The FUSE daemon writes what it still holds after the unmount has returned:
            // mkfs.fat waits until it has let go of the image, or it would write over the new
            // file system.
            WaitUntil(
                [this] { return IsFuse(target_.mount) ? !HeldOpen(target_.drive.source) : true; },
                [this] { return target_.drive.source + QStringLiteral(" is still open"); },
                QStringLiteral("unmount"),
                [this] {
                    Run(MkfsCommand(programs_, target_, label_), [this] {
                        mounting_ = true;
                        Run(MountCommand(programs_, target_), [this] {
                            WaitUntil(
                                [this] { return Mounted(); },
                                [this] {
                                    return target_.drive.name +
                                           QStringLiteral(" did not appear in the mount table");
                                },
                                QStringLiteral("mount again"),
                                [this] {
                                    active_ = false;
                                    emit Done({FormatOutcome::Formatted, target_.drive.name, {}});
                                });
                        });
                    });
                });
        },
        UnmountRetries);
}

void MkfsFormat::Abandon() {
    const bool remount = active_ && unmounted_ && !mounting_;
    active_ = false;
    poll_.stop();
    if (process_) {
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(3000);
        delete process_.data();
    }
    if (!remount)
        return;
    // The card was taken off for a format that did not end: it is mounted again, as after a
    // failed mkfs, by a process that needs nobody to wait for it.
    mounting_ = true;
    const QStringList command = MountCommand(programs_, target_);
    QProcess mount;
    mount.setProgram(Locate(command.first()));
    mount.setArguments(command.mid(1));
    mount.setStandardInputFile(QProcess::nullDevice());
    mount.setStandardOutputFile(QProcess::nullDevice());
    mount.setStandardErrorFile(QProcess::nullDevice());
    mount.startDetached();
}

void MkfsFormat::Run(const QStringList& command, std::function<void()> next, int retries) {
    auto* process = new QProcess(this);
    process_ = process;
    // fusefat keeps its output open after it has gone to the background: into a file, so that
    // the end of the command is not held up by it.
    output_ = std::make_unique<QTemporaryFile>();
    output_->open();
    process->setStandardOutputFile(output_->fileName());
    process->setStandardErrorFile(output_->fileName(), QIODevice::Append);
    process->setStandardInputFile(QProcess::nullDevice());
    const QString program = Locate(command.first());
    const QString step = QFileInfo(command.first()).fileName();
    connect(process, &QProcess::errorOccurred, this,
            [this, process, step](QProcess::ProcessError e) {
                if (e != QProcess::FailedToStart || !active_)
                    return;
                process->deleteLater();
                Fail(step, process->errorString());
            });
    connect(process, &QProcess::finished, this,
            [this, process, step, command, next, retries](int code, QProcess::ExitStatus status) {
                process->deleteLater();
                if (!active_)
                    return;
                if ((status != QProcess::NormalExit || code != 0) && retries > 0) {
                    QTimer::singleShot(RetryPauseMs, this, [this, command, next, retries] {
                        if (active_)
                            Run(command, next, retries - 1);
                    });
                    return;
                }
                if (status != QProcess::NormalExit || code != 0) {
                    output_->seek(0);
                    QString text = QString::fromLocal8Bit(output_->readAll()).trimmed();
                    if (text.isEmpty())
                        text = status == QProcess::NormalExit
                                   ? QStringLiteral("exit code %1").arg(code)
                                   : QStringLiteral("stopped by a signal");
                    Fail(step, text);
                    return;
                }
                next();
            });
    process->start(program, command.mid(1));
}

bool MkfsFormat::Mounted() const {
    // The old mount is gone by now; the kernel may give the new one the same id.
    for (const MountEntry& e : ReadMountInfo(mountInfo_))
        if (e.mountPoint == target_.drive.name)
            return true;
    return false;
}

bool MkfsFormat::HeldOpen(const QString& path) {
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return false;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!pid.front().isDigit())
            continue;
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System))
            if (fd.symLinkTarget() == wanted)
                return true;
    }
    return false;
}

void MkfsFormat::WaitUntil(std::function<bool()> ready, std::function<QString()> why,
                           const QString& step, std::function<void()> next) {
    pollReady_ = std::move(ready);
    pollWhy_ = std::move(why);
    pollStep_ = step;
    pollNext_ = std::move(next);
    pollsLeft_ = std::max(1, waitLimitMs_ / PollIntervalMs);
    poll_.start();
    Poll();
}

void MkfsFormat::Poll() {
    if (!active_) {
        poll_.stop();
        return;
    }
    if (pollReady_()) {
        poll_.stop();
        pollNext_();
        return;
    }
    if (--pollsLeft_ <= 0) {
        poll_.stop();
        Fail(pollStep_, pollWhy_());
    }
}

void MkfsFormat::Fail(const QString& what, const QString& detail) {
    active_ = false;
    poll_.stop();
    const FormatOutcome failed{FormatOutcome::Failed, {}, what + QStringLiteral(": ") + detail};
    if (!unmounted_ || mounting_) {
        emit Done(failed);
        return;
    }
    // The card was unmounted for a format that did not happen: it is mounted again, so that it
    // does not vanish from the user's desktop; the failure is what is reported.
    mounting_ = true;
    const QStringList command = MountCommand(programs_, target_);
    auto* process = new QProcess(this);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this, [this, process, failed] {
        process->deleteLater();
        emit Done(failed);
    });
    connect(process, &QProcess::errorOccurred, this,
            [this, process, failed](QProcess::ProcessError e) {
                if (e != QProcess::FailedToStart)
                    return;
                process->deleteLater();
                emit Done(failed);
            });
    process->start(Locate(command.first()), command.mid(1));
}

} // namespace kr471
