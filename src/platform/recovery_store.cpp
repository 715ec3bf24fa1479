/*
 * Keeps one recovery copy on disk through a worker thread fed from a single waiting slot. Write
 * and Remove fill the slot under the mutex and wake the thread; Work empties it, runs Do without
 * the lock and stores the result for Finish and LastFailed. Find, Read and KeepAside touch the
 * files directly on the calling thread and take no lock, so they belong before the first Write or
 * after Finish.
 */
#include "platform/recovery_store.h"

#include "platform/log_categories.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kr471 {

namespace {

constexpr qint64 OriginLimit = 64 * 1024;

QByteArray Checksum(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}
// A setting file of 512 slots and 64 full programs is far below this.
constexpr qint64 CopyLimit = 16 * 1024 * 1024;

// Walks from the root down, one part at a time: /home/u/.local tries /home, /home/u, then
// /home/u/.local. The first failure ends the walk. The path is rebuilt with a leading slash, so
// folder must be absolute.
FsResult MakeFolders(FileSystem& fs, const QString& folder) {
    QString path;
    for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        if (fs.FolderExists(path))
            continue;
        if (const FsResult made = fs.CreateFolder(path); !made)
            return made;
    }
    return FsResult::Done();
}

} // namespace

// thread_ is the last member declared, so the mutex, the condition and the flags exist before Work
// starts using them.
RecoveryStore::RecoveryStore(FileSystem& fs, QString folder)
    : fs_(fs), folder_(std::move(folder)), thread_([this] { Work(); }) {}

RecoveryStore::~RecoveryStore() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, or the worker could miss the wake-up between testing its condition
        // and going to sleep.
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

QString RecoveryStore::DefaultFolder() {
    // Only an absolute XDG_STATE_HOME counts; a relative one is to be ignored.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/kr471");
}

QString RecoveryStore::CopyPath() const {
    return folder_ + QStringLiteral("/recovery.stf");
}

QString RecoveryStore::OriginPath() const {
    return folder_ + QStringLiteral("/recovery.origin");
}

std::optional<RecoveryStore::Found> RecoveryStore::Find() const {
    const QFileInfo copy(CopyPath());
    if (!copy.isFile())
        return std::nullopt;
    Found found;
    found.Written = copy.lastModified();
    // A copy without a readable origin file is still reported, with Origin and Checksum empty;
    // value() likewise gives an empty array for a missing line.
    if (const FsValue<QByteArray> origin = fs_.ReadFile(OriginPath(), OriginLimit)) {
        const QList<QByteArray> lines = origin.Value.split('\n');
        found.Origin = QString::fromUtf8(lines.value(0));
        found.Checksum = lines.value(1);
    }
    return found;
}

FsValue<QByteArray> RecoveryStore::Read() const {
    FsValue<QByteArray> read = fs_.ReadFile(CopyPath(), CopyLimit);
    const auto found = Find();
    // A copy cut short would still read as a shorter project: its checksum tells.
    if (read && found && !found->Checksum.isEmpty() && found->Checksum != Checksum(read.Value))
        return FsValue<QByteArray>::Failed(QStringLiteral("the copy differs from its checksum"));
    return read;
}

FsValue<QString> RecoveryStore::KeepAside(const QString& why) {
    const QString aside = CopyPath() + QLatin1Char('.') + why + QLatin1Char('-') +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QFile copy(CopyPath());
    if (!copy.rename(aside)) {
        qCWarning(LogSession) << "the recovery copy cannot be kept aside:" << copy.errorString();
        return FsValue<QString>::Failed(copy.errorString());
    }
    // Deleted only after the rename succeeded, so a failed rename leaves copy and origin together.
    fs_.DeleteFile(OriginPath());
    qCDebug(LogSession) << "recovery copy kept aside as" << aside;
    return FsValue<QString>::Done(aside);
}

void RecoveryStore::Write(QByteArray setting, QString origin) {
    {
        std::lock_guard lock(mutex_);
        // Replaces a task that has not begun; one already running is finished first.
        waiting_ = Task{false, std::move(setting), std::move(origin)};
    }
    wake_.notify_all();
}

void RecoveryStore::Remove() {
    {
        std::lock_guard lock(mutex_);
        waiting_ = Task{true, {}, {}};
    }
    wake_.notify_all();
}

FsResult RecoveryStore::Finish() {
    std::unique_lock lock(mutex_);
    // Both are needed: the slot is already empty while Do is still running.
    wake_.wait(lock, [this] { return !waiting_ && !busy_; });
    return last_;
}

bool RecoveryStore::LastFailed() {
    std::lock_guard lock(mutex_);
    return !last_;
}

void RecoveryStore::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return waiting_ || ending_; });
        if (!waiting_)
            return; // ending, and nothing left to do
        const Task task = std::move(*waiting_);
        waiting_.reset();
        busy_ = true;
        // Do may be slow; with the lock released, Write, Remove and LastFailed need not wait for
        // the disk.
        lock.unlock();
        const FsResult result = Do(task);
        lock.lock();
        busy_ = false;
        last_ = result;
        // The worker and Finish wait on the same condition, so all waiters are woken.
        wake_.notify_all();
    }
}

FsResult RecoveryStore::Do(const Task& task) {
    if (task.remove) {
        FsResult removed = FsResult::Done();
        for (const QString& path : {CopyPath(), OriginPath()}) {
            if (!QFileInfo::exists(path))
                continue;
            // The first error is kept, but the other file is still tried.
            if (const FsResult one = fs_.DeleteFile(path); !one && removed)
                removed = one;
        }
        if (removed)
            qCDebug(LogSession) << "recovery copy removed";
        else
            qCWarning(LogSession) << "the recovery copy cannot be removed:" << removed.ErrorText;
        return removed;
    }
    // The state folder, and the folders above it, may not exist yet; it is the user's alone.
    if (const FsResult made = MakeFolders(fs_, folder_); !made) {
        qCWarning(LogSession) << "the folder for recovery copies cannot be made:" << folder_
                              << made.ErrorText;
        return made;
    }
    // Repeated at each write, so a folder that existed before is narrowed to its owner too.
    QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The origin changes only with Save as, which removes the copy; it goes first all the same.
    FsResult written = fs_.WriteFileAtomic(OriginPath(), task.origin.toUtf8() + '\n' +
                                                             Checksum(task.setting) + '\n');
    if (written)
        written = fs_.WriteFileAtomic(CopyPath(), task.setting);
    if (written)
        qCDebug(LogSession) << "recovery copy written:" << CopyPath() << "of"
                            << (task.origin.isEmpty() ? QStringLiteral("a new project")
                                                      : task.origin);
    else
        qCWarning(LogSession) << "the recovery copy cannot be written:" << written.ErrorText;
    return written;
}

} // namespace kr471
