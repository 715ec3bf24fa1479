/*
 * Keeps a whole file system in memory so tests can run file code and make it fail on demand.
 * Cleaned paths are the keys of the shared maps: files_ holds what was written, medium_ what a
 * read from the medium finds instead. Mounted volumes add a capacity, a read-only flag and a loss
 * error. Copies, atomic writes and new part files pass through WriteError, which also counts them
 * for FailWrite. A part file lives in files_ under a hidden name until its writer commits it or is
 * destroyed.
 */
#include "helpers/fake_file_system.h"

#include "platform/linux_file_system.h"
#include "platform/memory_text_reader.h"

#include <QDir>
#include <algorithm>
#include <cstring>

namespace kr471::test {

namespace {

QString Clean(const QString& path) {
    return QDir::cleanPath(path);
}

// Gives "/" for "/a" and for "/" itself, so climbing from any path ends at the root.
QString ParentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString NameOf(const QString& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// The slash is added so that "/media/card2" doesn't count as below "/media/card"; the root already
// ends in one and gets no second.
bool IsBelow(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder.endsWith('/') ? folder : folder + '/');
}

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

FsResult Fail(int error) {
    return FsResult::Failed(ErrorText(error));
}

} // namespace

// The root must be there from the start: AddFolder climbs until it meets a known folder.
FakeFileSystem::FakeFileSystem() {
    folders_.insert(QStringLiteral("/"));
}

// Adds the missing ancestors too and stops at the first known one, which keeps the rule that a
// folder's parent is also in folders_.
void FakeFileSystem::AddFolder(const QString& path) {
    for (QString p = Clean(path); !folders_.contains(p); p = ParentOf(p))
        folders_.insert(p);
}

// Test setup, not a simulated write: capacity, read-only flags and the FailWrite count are not
// consulted. Dropping the medium_ entry makes ReadFromMedium see the new bytes.
void FakeFileSystem::AddFile(const QString& path, const QByteArray& bytes) {
    const QString p = Clean(path);
    AddFolder(ParentOf(p));
    files_.insert(p, bytes);
    medium_.remove(p);
}

// The marker lets a test tell a missing file from an empty one. Lost volumes are not checked, so a
// test can still look at what they hold.
QByteArray FakeFileSystem::Bytes(const QString& path) const {
    return files_.value(Clean(path), QByteArrayLiteral("<missing>"));
}

bool FakeFileSystem::HasFile(const QString& path) const {
    return files_.contains(Clean(path));
}

QStringList FakeFileSystem::Files() const {
    QStringList all = files_.keys();
    std::sort(all.begin(), all.end());
    return all;
}

void FakeFileSystem::AddVolume(const QString& mountPoint, qint64 capacity, bool readOnly) {
    AddFolder(mountPoint);
    volumes_.append({Clean(mountPoint), capacity, readOnly, 0});
}

qint64 FakeFileSystem::Used(const QString& mountPoint) const {
    qint64 used = 0;
    for (auto it = files_.cbegin(); it != files_.cend(); ++it)
        if (IsBelow(it.key(), mountPoint))
            used += it.value().size();
    return used;
}

// Zero also stands for a path on no volume. Code that enforces room therefore asks VolumeOf first,
// and files outside a volume have no limit.
qint64 FakeFileSystem::FreeBytes(const QString& mountPoint) const {
    const Volume* volume = VolumeOf(mountPoint);
    return volume ? volume->capacity - Used(volume->mountPoint) : 0;
}

// Counts from now: after 3 counted writes, n = 1 sets the mark to 4, so the next one fails. The
// counter then moves past the mark, and later writes succeed again.
void FakeFileSystem::FailWrite(int n, int error) {
    failAtWrite_ = writesDone_ + n;
    failError_ = error;
}

// Only marks the volume: its files stay in the maps, and an error of 0 brings it back.
void FakeFileSystem::LoseVolume(const QString& mountPoint, int error) {
    for (Volume& v : volumes_)
        if (v.mountPoint == Clean(mountPoint))
            v.lostError = error;
}

// The longest matching mount point wins: with volumes at "/" and "/media/card", the file
// "/media/card/a" belongs to the second. Null when no volume covers the path.
const FakeFileSystem::Volume* FakeFileSystem::VolumeOf(const QString& path) const {
    const Volume* found = nullptr;
    for (const Volume& v : volumes_)
        if (IsBelow(Clean(path), v.mountPoint) &&
            (!found || v.mountPoint.size() > found->mountPoint.size()))
            found = &v;
    return found;
}

int FakeFileSystem::LostError(const QString& path) const {
    const Volume* volume = VolumeOf(path);
    return volume ? volume->lostError : 0;
}

// Returns 0 when the write may go ahead. The count rises only after the other checks pass, so a
// write refused for a read-only volume or missing folder doesn't use up the FailWrite number. Call
// it just once per write.
int FakeFileSystem::WriteError(const QString& path) {
    if (const int lost = LostError(path))
        return lost;
    const Volume* volume = VolumeOf(path);
    if (volume && volume->readOnly)
        return EROFS;
    if (!folders_.contains(ParentOf(Clean(path))))
        return ENOENT;
    if (folders_.contains(Clean(path)))
        return EISDIR;
    if (++writesDone_ == failAtWrite_)
        return failError_;
    return 0;
}

// Names with a leading dot are reported as absent, which hides the part files of CreateFileIn;
// HasFile and Files still show them.
bool FakeFileSystem::FileExists(const QString& path) const {
    const QString p = Clean(path);
    return !LostError(p) && files_.contains(p) && !NameOf(p).startsWith('.');
}

bool FakeFileSystem::FolderExists(const QString& path) const {
    const QString p = Clean(path);
    return !path.isEmpty() && !LostError(p) && folders_.contains(p);
}

FsValue<qint64> FakeFileSystem::FileSize(const QString& path) const {
    const QString p = Clean(path);
    if (const int lost = LostError(p))
        return FsValue<qint64>::Failed(ErrorText(lost));
    if (!files_.contains(p))
        return FsValue<qint64>::Failed(ErrorText(folders_.contains(p) ? EISDIR : ENOENT));
    return FsValue<qint64>::Done(files_.value(p).size());
}

bool FakeFileSystem::IsReadOnly(const QString& path) const {
    return readOnly_.contains(Clean(path));
}

FsResult FakeFileSystem::SetReadOnly(const QString& path, bool readOnly) {
    const QString p = Clean(path);
    if (const int lost = LostError(p))
        return Fail(lost);
    if (!files_.contains(p) && !folders_.contains(p))
        return Fail(ENOENT);
    // Checked after the path is known to exist, so a missing file gives ENOENT even when
    // attributes are set to fail.
    if (attributesError_)
        return FsResult::NotSupported(ErrorText(attributesError_));
    if (readOnly)
        readOnly_.insert(p);
    else
        readOnly_.remove(p);
    return FsResult::Done();
}

FsResult FakeFileSystem::CreateFolder(const QString& path) {
    const QString p = Clean(path);
    if (const int lost = LostError(p))
        return Fail(lost);
    // An existing folder is a success even on a read-only volume, because nothing has to be
    // written.
    if (folders_.contains(p))
        return FsResult::Done();
    if (files_.contains(p))
        return Fail(EEXIST);
    if (!folders_.contains(ParentOf(p)))
        return Fail(ENOENT);
    const Volume* volume = VolumeOf(p);
    if (volume && volume->readOnly)
        return Fail(EROFS);
    folders_.insert(p);
    return FsResult::Done();
}

FsResult FakeFileSystem::CopyFile(const QString& source, const QString& target,
                                  const CopyProgress& progress, CopySync) {
    const QString from = Clean(source);
    const QString to = Clean(target);
    if (const int lost = LostError(from))
        return Fail(lost);
    if (!files_.contains(from))
        return Fail(folders_.contains(from) ? EISDIR : ENOENT);
    // Must come before the target is emptied below, or copying a file onto itself would lose its
    // bytes. It makes no progress call and isn't counted as a write.
    if (from == to)
        return FsResult::Done();
    if (readOnly_.contains(to))
        return Fail(EACCES);
    if (const int error = WriteError(to))
        return Fail(error);
    const QByteArray bytes = files_.value(from);
    // The old target goes first, so its room is free for the copy, but a failure from here on
    // leaves neither old nor new file.
    files_.insert(to, {});
    medium_.remove(to);
    const auto fail = [&](int error) {
        files_.remove(to);
        return Fail(error);
    };
    qint64 done = 0;
    // An empty source skips the loop: the target stays as an empty file and progress is never
    // called. chunk_ must be above zero for the loop to advance.
    while (done < bytes.size()) {
        // Asked again for each chunk, since the progress callback may lose the volume in the
        // middle of a copy.
        if (const int lost = LostError(to))
            return fail(lost);
        const qint64 n = std::min(chunk_, bytes.size() - done);
        // With chunks of 4 and 6 bytes free, a 10-byte copy writes 4, then finds 2 left, fills
        // those and fails with ENOSPC.
        if (const Volume* volume = VolumeOf(to); volume && FreeBytes(volume->mountPoint) < n) {
            files_[to] += bytes.mid(done, FreeBytes(volume->mountPoint));
            return fail(ENOSPC);
        }
        files_[to] += bytes.mid(done, n);
        done += n;
        // Stop counts even after the last chunk: the complete copy is removed and the result is
        // ECANCELED.
        if (progress && progress(done, bytes.size()) == CopyAnswer::Stop)
            return fail(ECANCELED);
    }
    // Catches a volume lost during the last progress call, after which the loop doesn't check
    // again.
    if (const int lost = LostError(to))
        return fail(lost);
    return FsResult::Done();
}

// Works from the names ListFiles returns, so hidden files are spared and the call adds to
// Listings. A read-only file doesn't end the run: the others are still deleted and EACCES is
// returned at the end.
FsResult FakeFileSystem::DeleteFiles(const QString& folder, const QString& pattern) {
    const FsValue<QStringList> names = ListFiles(folder, pattern);
    if (!names)
        return FsResult::Failed(names.ErrorText);
    FsResult result = FsResult::Done();
    for (const QString& name : names.Value) {
        const QString p = Clean(folder + '/' + name);
        if (readOnly_.contains(p)) {
            if (result)
                result = Fail(EACCES);
            continue;
        }
        files_.remove(p);
        medium_.remove(p);
    }
    return result;
}

FsResult FakeFileSystem::DeleteFile(const QString& path) {
    const QString p = Clean(path);
    if (const int lost = LostError(p))
        return Fail(lost);
    if (!files_.contains(p))
        return Fail(folders_.contains(p) ? EISDIR : ENOENT);
    if (readOnly_.contains(p))
        return Fail(EACCES);
    files_.remove(p);
    medium_.remove(p);
    return FsResult::Done();
}

int FakeFileSystem::Listings(const QString& folder) const {
    return listings_.value(Clean(folder));
}

FsValue<QStringList> FakeFileSystem::ListFiles(const QString& folder,
                                               const QString& pattern) const {
    const QString dir = Clean(folder);
    // Counted before the checks, so failed listings are included.
    ++listings_[dir];
    if (const int lost = LostError(dir))
        return FsValue<QStringList>::Failed(ErrorText(lost));
    if (!folders_.contains(dir))
        return FsValue<QStringList>::Failed(ErrorText(ENOENT));
    QStringList names;
    for (auto it = files_.cbegin(); it != files_.cend(); ++it) {
        const QString name = NameOf(it.key());
        // Comparing the parent keeps files in subfolders out; folders themselves are not listed.
        if (ParentOf(it.key()) == dir && !name.startsWith('.') && MatchesPattern(name, pattern))
            names << name;
    }
    SortFileNames(names);
    return FsValue<QStringList>::Done(names);
}

FsValue<std::unique_ptr<TextReader>> FakeFileSystem::OpenText(const QString& path) {
    using Result = FsValue<std::unique_ptr<TextReader>>;
    const QString p = Clean(path);
    if (const int lost = LostError(p))
        return Result::Failed(ErrorText(lost));
    if (!files_.contains(p))
        return Result::Failed(ErrorText(folders_.contains(p) ? EISDIR : ENOENT));
    return Result::Done(std::make_unique<MemoryTextReader>(files_.value(p)));
}

FsValue<QByteArray> FakeFileSystem::ReadFile(const QString& path, qint64 maxBytes) const {
    using Result = FsValue<QByteArray>;
    const QString p = Clean(path);
    if (const int lost = LostError(p))
        return Result::Failed(ErrorText(lost));
    if (!files_.contains(p))
        return Result::Failed(ErrorText(folders_.contains(p) ? EISDIR : ENOENT));
    // One byte beyond the limit shows the caller that the file is longer: with maxBytes 4, a
    // 10-byte file gives 5 bytes and a 4-byte file gives 4.
    return Result::Done(files_.value(p).left(maxBytes + 1));
}

// Each failure leaves the old file untouched. On a volume of 10 bytes, replacing a 6-byte file
// with 5 bytes fails, as only 4 are free while the old one is there. That failure still counts as
// a write.
FsResult FakeFileSystem::WriteFileAtomic(const QString& path, const QByteArray& bytes) {
    const QString p = Clean(path);
    if (readOnly_.contains(p))
        return Fail(EACCES);
    if (const int error = WriteError(p))
        return Fail(error);
    // The new bytes need room beside the old ones until the rename.
    if (const Volume* volume = VolumeOf(p); volume && FreeBytes(volume->mountPoint) < bytes.size())
        return Fail(ENOSPC);
    files_.insert(p, bytes);
    medium_.remove(p);
    return FsResult::Done();
}

FsResult FakeFileSystem::SyncFolder(const QString& folder) {
    const QString p = Clean(folder);
    if (const int lost = LostError(p))
        return Fail(lost);
    if (!folders_.contains(p))
        return Fail(ENOENT);
    return syncError_ ? Fail(syncError_) : FsResult::Done();
}

// A successful sync is the moment prepared corruption takes effect: the entries of corrupt_ move
// to medium_, where ReadFromMedium finds them while ReadFile still returns the written bytes.
// Clearing corrupt_ makes it happen once, and a later AddFile, copy or atomic write of the file
// removes it.
FsResult FakeFileSystem::SyncVolume(const QString& path) {
    const QString p = Clean(path);
    if (const int lost = LostError(p))
        return Fail(lost);
    if (!folders_.contains(p) && !files_.contains(p))
        return Fail(ENOENT);
    if (syncError_)
        return Fail(syncError_);
    ++volumeSyncs_;
    for (auto it = corrupt_.cbegin(); it != corrupt_.cend(); ++it)
        medium_[Clean(it.key())] = it.value();
    corrupt_.clear();
    return FsResult::Done();
}

// Without a medium_ entry the medium holds what was written, so ReadFile answers, and it also
// supplies the errors for lost volumes and missing files.
FsValue<QByteArray> FakeFileSystem::ReadFromMedium(const QString& path, qint64 maxBytes) const {
    const QString p = Clean(path);
    if (!LostError(p) && files_.contains(p) && medium_.contains(p))
        return FsValue<QByteArray>::Done(medium_.value(p).left(maxBytes + 1));
    return ReadFile(path, maxBytes);
}

// Writes straight into the part file's entry in files_, so unfinished bytes already take up room
// on the volume. Destroying it uncommitted deletes the part. It keeps a reference to the file
// system, which must outlive it.
class FakeFileWriter : public FileWriter {
public:
    FakeFileWriter(FakeFileSystem& fs, QString temp) : fs_(fs), temp_(std::move(temp)) {}
    ~FakeFileWriter() override {
        if (!committed_)
            fs_.files_.remove(temp_);
    }

    FsResult Write(const QByteArray& bytes) override {
        // The entry may have been deleted meanwhile; without this check the += below would quietly
        // create it again.
        if (committed_ || !fs_.files_.contains(temp_))
            return Fail(EBADF);
        if (const int lost = fs_.LostError(temp_))
            return Fail(lost);
        if (const FakeFileSystem::Volume* volume = fs_.VolumeOf(temp_)) {
            const qint64 free = fs_.FreeBytes(volume->mountPoint);
            if (free < bytes.size()) {
                // With 3 bytes free, a 5-byte write keeps the first 3 and fails; the part then
                // stays until the writer is destroyed.
                fs_.files_[temp_] += bytes.left(free);
                return Fail(ENOSPC);
            }
        }
        fs_.files_[temp_] += bytes;
        return FsResult::Done();
    }

    // Renames the part within its own folder and never replaces an existing file or folder. After
    // a failure committed_ is still false, so Commit can be tried again, or the destructor removes
    // the part.
    FsResult Commit(const QString& name) override {
        if (committed_)
            return Fail(EBADF);
        const QString target = Clean(ParentOf(temp_) + '/' + name);
        if (const int lost = fs_.LostError(target))
            return Fail(lost);
        if (fs_.files_.contains(target) || fs_.folders_.contains(target))
            return Fail(EEXIST);
        // Comes before the rename, so a failed sync leaves no file under the final name.
        if (fs_.syncError_)
            return Fail(fs_.syncError_);
        fs_.files_.insert(target, fs_.files_.take(temp_));
        committed_ = true;
        return FsResult::Done();
    }

private:
    FakeFileSystem& fs_;
    QString temp_;
    bool committed_ = false;
};

FsValue<std::unique_ptr<FileWriter>> FakeFileSystem::CreateFileIn(const QString& folder) {
    using Result = FsValue<std::unique_ptr<FileWriter>>;
    // The growing number keeps several open parts in one folder apart, and the leading dot hides
    // them from FileExists and ListFiles.
    const QString temp = Clean(folder) + QStringLiteral("/.kr471-part-%1").arg(++partsMade_);
    // Creating the part is the one counted write; the writer's own Write calls don't move the
    // FailWrite count.
    if (const int error = WriteError(temp))
        return Result::Failed(ErrorText(error));
    // The entry must exist before the writer is used, since Write refuses a part that isn't in
    // files_.
    files_.insert(temp, {});
    return Result::Done(std::make_unique<FakeFileWriter>(*this, temp));
}

namespace {

// Only remembers the path. Device returns false and leaves its outputs unset, so callers must not
// read them.
class FakeHeldFolder : public HeldFolder {
public:
    explicit FakeHeldFolder(QString path) : path_(std::move(path)) {}
    QString Path() const override { return path_; }
    bool Device(int*, int*) const override { return false; }

private:
    QString path_;
};

} // namespace

FsValue<std::shared_ptr<HeldFolder>> FakeFileSystem::HoldFolder(const QString& folder) {
    using Result = FsValue<std::shared_ptr<HeldFolder>>;
    if (const int error = LostError(folder))
        return Result::Failed(QString::fromLocal8Bit(std::strerror(error)));
    if (!FolderExists(folder))
        return Result::Failed(QString::fromLocal8Bit(std::strerror(ENOENT)));
    // Records the folder as the caller spelled it, not cleaned, and only when the hold succeeds.
    held_ << folder;
    return Result::Done(std::make_shared<FakeHeldFolder>(folder));
}

} // namespace kr471::test
