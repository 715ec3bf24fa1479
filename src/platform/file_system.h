#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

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

// The file-system operations the application relies on. Every operation that fails says so;
// LastErrorText() then holds the platform's description of that failure.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual bool FileExists(const QString& path) const = 0; // hidden files are not found
    virtual bool FolderExists(const QString& path) const = 0;
    virtual qint64 FileSize(const QString& path) const = 0; // -1 when it cannot be read
    virtual bool IsReadOnly(const QString& path) const = 0;
    virtual bool SetReadOnly(const QString& path, bool readOnly) = 0;
    virtual bool CreateFolder(const QString& path) = 0;
    virtual bool CopyFile(const QString& source, const QString& target) = 0; // replaces target
    virtual bool DeleteFiles(const QString& folder, const QString& pattern) = 0;
    // Names of the matching files, sorted by name, hidden files left out.
    virtual QStringList ListFiles(const QString& folder, const QString& pattern) const = 0;
    // nullptr when the file cannot be opened.
    virtual std::unique_ptr<TextReader> OpenText(const QString& path) = 0;
    // Writes the whole file through a temporary file that replaces the target only when every
    // byte is on the disk: a failed write leaves the previous file untouched.
    virtual bool WriteFileAtomic(const QString& path, const QByteArray& bytes) = 0;

    virtual QString LastErrorText() const = 0;
};

} // namespace kr471
