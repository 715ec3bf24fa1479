#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

namespace kr471 {

// A text file read line by line. Lines are split at CR LF and also at a lone LF; bytes are
// decoded in the setting file's code page (platform/code_page.h) so that a file read and written
// again keeps its bytes.
class TextReader {
public:
    virtual ~TextReader() = default;
    virtual bool AtEnd() const = 0;
    // Reading past the end is the caller's fault: it answers an empty line and sets PastEnd().
    virtual QString ReadLine() = 0;
    virtual bool PastEnd() const = 0;
};

// What one file operation answers: done, or the system's description of why not. Every call
// carries its own text, so a later call cannot overwrite the reason of an earlier one.
struct FsResult {
    bool Ok = false;
    QString ErrorText; // "" when Ok
    // The volume cannot do this at all (a file system that keeps no attributes and no permission
    // bits): no fault of the medium, and trying again changes nothing.
    bool Unsupported = false;

    explicit operator bool() const { return Ok; }
    static FsResult Done() { return {true, {}}; }
    static FsResult Failed(QString text) { return {false, std::move(text)}; }
    static FsResult NotSupported(QString text) { return {false, std::move(text), true}; }
};

// A result with a value that is valid only when Ok.
template <typename T> struct FsValue {
    bool Ok = false;
    QString ErrorText;
    T Value{};

    explicit operator bool() const { return Ok; }
    static FsValue Done(T value) { return {true, {}, std::move(value)}; }
    static FsValue Failed(QString text) { return {false, std::move(text), T{}}; }
};

// A file written piece by piece under a hidden temporary name in its folder; it takes its name
// only at Commit, so a failure, or a writer dropped before Commit, leaves nothing behind.
class FileWriter {
public:
    virtual ~FileWriter() = default;
    virtual FsResult Write(const QByteArray& bytes) = 0;
    // Puts every byte on the medium, gives the file its name in the folder and puts that entry
    // on the medium too. A file of that name already there is never replaced: Commit fails,
    // and may be tried again with another name.
    virtual FsResult Commit(const QString& name) = 0;
};

// Asked by a copy after every chunk written: bytes done so far and the size of the whole file.
enum class CopyAnswer { GoOn, Stop };
// What a copy puts on the medium before it answers. A caller that copies many files into one
// folder and syncs that folder once at the end takes FileOnly: a folder sync after every file
// costs a card as much as the copy itself.
enum class CopySync { FileAndFolder, FileOnly };
using CopyProgress = std::function<CopyAnswer(qint64 done, qint64 total)>;

// A file that other programs fill by its path (a card image made by mkfs.fat and mtools). It
// takes the target's name only at Commit; a failure, or a part dropped before Commit, leaves
// nothing behind.
class PartFile {
public:
    virtual ~PartFile() = default;
    // Where other processes of this user open the file until Commit; it never begins with "-".
    virtual QString Path() const = 0;
    // Starts putting what is written so far on the medium, without waiting: called while the
    // file is filled, it leaves Commit less to wait for.
    virtual void StartWriteBack() {}
    // Puts every byte on the medium, then gives the file the target's name, replacing a regular
    // file of that name, and puts that entry on the medium too.
    virtual FsResult Commit() = 0;
};

// A file's size and the time of its last change: what a cache of something read from the file
// compares to know that it is still the same file.
struct FileStamp {
    qint64 Size = 0;
    qint64 ModifiedNs = 0; // nanoseconds since 1970

    bool operator==(const FileStamp&) const = default;
};

// A folder opened once and kept open. Paths through Path() are resolved from the open folder
// itself, never from its name again: a volume unmounted and another mounted at the same place
// meanwhile cannot take the calls made through them.
class HeldFolder {
public:
    virtual ~HeldFolder() = default;
    // Where the held folder is reached; the same FileSystem's calls take it as any folder.
    virtual QString Path() const = 0;
    // The device of the volume that holds it (the numbers of the mount table's "major:minor");
    // false when unknown.
    virtual bool Device(int* major, int* minor) const = 0;
};

// The file-system operations the application relies on.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual bool FileExists(const QString& path) const = 0; // hidden files are not found
    virtual bool FolderExists(const QString& path) const = 0;
    virtual FsValue<qint64> FileSize(const QString& path) const = 0;
    // Of a regular file. A file system that cannot tell answers a failure: nothing read from
    // its files is kept then.
    virtual FsValue<FileStamp> Stamp(const QString& path) const {
        return FsValue<FileStamp>::Failed(path + QStringLiteral(": no time of change is known"));
    }
    virtual bool IsReadOnly(const QString& path) const = 0;
    // Unsupported where the volume can hold neither the attribute nor permission bits.
    virtual FsResult SetReadOnly(const QString& path, bool readOnly) = 0;
    virtual FsResult CreateFolder(const QString& path) = 0;
    // Creates or replaces target with a regular file's bytes. A copy stopped through progress
    // fails, and the part written is removed.
    virtual FsResult CopyFile(const QString& source, const QString& target,
                              const CopyProgress& progress = {},
                              CopySync sync = CopySync::FileAndFolder) = 0;
    virtual FsResult DeleteFiles(const QString& folder, const QString& pattern) = 0;
    // Deletes the file of exactly this path, without listing its folder; a read-only file is kept
    // and reported.
    virtual FsResult DeleteFile(const QString& path) = 0;
    // Names of the matching files, sorted by name, hidden files left out.
    virtual FsValue<QStringList> ListFiles(const QString& folder, const QString& pattern) const = 0;
    virtual FsValue<std::unique_ptr<TextReader>> OpenText(const QString& path) = 0;
    // The bytes of a regular file, at most maxBytes + 1 of them: an answer longer than maxBytes
    // tells the caller that the file is larger than it takes, without reading it all.
    virtual FsValue<QByteArray> ReadFile(const QString& path, qint64 maxBytes) const = 0;
    // Writes the whole file through a temporary file that replaces the target only when every
    // byte is on the disk: a failed write leaves the previous file untouched.
    virtual FsResult WriteFileAtomic(const QString& path, const QByteArray& bytes) = 0;
    // A new file in folder, written as it is made (a converted sound): see FileWriter.
    virtual FsValue<std::unique_ptr<FileWriter>> CreateFileIn(const QString& folder) = 0;
    // Puts everything written to the volume that holds path onto its medium, folder entries
    // included: after it a card may be pulled.
    virtual FsResult SyncVolume(const QString& path) = 0;
    // Puts a folder's entries onto the medium: after copies that left that to their caller.
    virtual FsResult SyncFolder(const QString& folder) = 0;
    // As ReadFile, but what the medium holds: the cached pages of the file are dropped first, so
    // that a check after SyncVolume reads the card, not the memory.
    virtual FsValue<QByteArray> ReadFromMedium(const QString& path, qint64 maxBytes) const = 0;
    // A part file of size bytes (all zero) in target's folder, with the mode of any new file
    // (the umask's). A target that is there and is no regular file is refused.
    virtual FsValue<std::unique_ptr<PartFile>> CreatePartFile(const QString& target, qint64 size) {
        Q_UNUSED(target)
        Q_UNUSED(size)
        return FsValue<std::unique_ptr<PartFile>>::Failed(
            QStringLiteral("Function not implemented"));
    }
    // Opens folder and keeps it open for as long as the answer is held (see HeldFolder).
    virtual FsValue<std::shared_ptr<HeldFolder>> HoldFolder(const QString& folder) = 0;
};

} // namespace kr471
