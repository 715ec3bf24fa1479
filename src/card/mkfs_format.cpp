#include "card/mkfs_format.h"

#include "card/format_process.h"
#include "platform/log_categories.h"
#include "platform/mount_table.h"

#include <QDir>
#include <QFileInfo>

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

// Some process has the file open.
bool HeldOpen(const QString& path) {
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

FormatOutcome Failed(const QString& step, const QString& why) {
    return {FormatOutcome::Failed, {}, step + QStringLiteral(": ") + why};
}

FormatOutcome GaveUp(const QString& step) {
    return {FormatOutcome::GaveUp, {}, step};
}

QString StepName(const QStringList& command) {
    return QFileInfo(command.first()).fileName();
}

} // namespace

MkfsFormat::MkfsFormat() : MkfsFormat(Programs(), QString::fromLatin1(MountInfoPath)) {}

MkfsFormat::MkfsFormat(Programs programs, QString mountInfo)
    : programs_(std::move(programs)), mountInfo_(std::move(mountInfo)) {}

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

bool MkfsFormat::MountedAgain(const FormatTarget& target, const QString& mountInfo) {
    std::optional<MountEntry> top;
    for (const MountEntry& e : ReadMountInfo(mountInfo))
        if (e.mountPoint == target.drive.name)
            top = e; // the last one is the one on top
    // The old mount is gone by now; the kernel may give the new one the same id. What counts is
    // that the card's own source is what is mounted there, not a volume beneath it.
    return top && top->source == target.drive.source;
}

FormatOutcome MkfsFormat::Format(const FormatTarget& target, const QString& label,
                                 const FormatWaits& waits) {
    // A FUSE source with a comma would split the fsname option; such a volume is not touched.
    if (IsFuse(target.mount) && target.drive.source.contains(','))
        return Failed(QStringLiteral("mount again"),
                      QStringLiteral("the image path holds a comma: ") + target.drive.source);

    // A file manager or a drive listing looking at the volume just then makes it busy for a
    // moment: the unmount is tried a few times.
    const QStringList unmount = UnmountCommand(programs_, target);
    const QStringList mount = MountCommand(programs_, target);
    qCDebug(LogFormat) << "unmount" << target.drive.name;
    for (int attempt = 0;; ++attempt) {
        // An unmount given up on that takes the card off after all mounts it again.
        const std::optional<ProcessEnd> ended =
            RunFormatProcess(unmount, waits, [mount](const ProcessEnd& end) {
                if (end.ok)
                    StartFormatProcess(mount);
            });
        if (!ended)
            return GaveUp(QStringLiteral("unmount"));
        if (ended->ok)
            break;
        if (attempt == UnmountRetries)
            return Failed(StepName(unmount), ended->text);
        if (!waits.Pause(RetryPauseMs))
            return GaveUp(QStringLiteral("unmount"));
    }

    // From here on a format that does not happen mounts the card again.
    const auto failed = [&](const QString& step, const QString& why) {
        RunFormatProcess(mount, waits);
        return Failed(step, why);
    };
    // The FUSE daemon writes what it still holds after the unmount has returned: mkfs.fat waits
    // until it has let go of the image, or it would write over the new file system.
    if (IsFuse(target.mount)) {
        qCDebug(LogFormat) << "waiting until" << target.drive.source << "is let go";
        const QDeadlineTimer limit(waitLimitMs_);
        const auto letGo = [&] { return !HeldOpen(target.drive.source); };
        waits.Until([&] { return letGo() || limit.hasExpired(); });
        if (waits.Over()) {
            StartFormatProcess(mount);
            return GaveUp(QStringLiteral("unmount"));
        }
        if (!letGo())
            return failed(QStringLiteral("unmount"),
                          target.drive.source + QStringLiteral(" is still open"));
    }

    const QStringList mkfs = MkfsCommand(programs_, target, label);
    qCDebug(LogFormat) << "making the file system on" << target.drive.source;
    const std::optional<ProcessEnd> made = RunFormatProcess(
        mkfs, waits, [mount](const ProcessEnd&) { StartFormatProcess(mount); }, OnGiveUp::Kill);
    if (!made)
        return GaveUp(StepName(mkfs));
    if (!made->ok)
        return failed(StepName(mkfs), made->text);

    qCDebug(LogFormat) << "mounting again at" << target.drive.name;
    const std::optional<ProcessEnd> mounted = RunFormatProcess(mount, waits);
    if (!mounted)
        return GaveUp(StepName(mount));
    if (!mounted->ok)
        return Failed(StepName(mount), mounted->text);
    const QDeadlineTimer limit(waitLimitMs_);
    const auto back = [&] { return MountedAgain(target, mountInfo_); };
    waits.Until([&] { return back() || limit.hasExpired(); });
    if (waits.Over())
        return GaveUp(QStringLiteral("mount again"));
    if (!back()) {
        bool other = false;
        for (const MountEntry& e : ReadMountInfo(mountInfo_))
            other = other || e.mountPoint == target.drive.name;
        return Failed(QStringLiteral("mount again"),
                      other ? QStringLiteral("another volume than the card formatted is at ") +
                                  target.drive.name
                            : target.drive.name +
                                  QStringLiteral(" did not appear in the mount table"));
    }
    qCDebug(LogFormat) << "formatted and mounted again at" << target.drive.name;
    return {FormatOutcome::Formatted, target.drive.name, {}};
}

} // namespace kr471
