/*
 * Reads a folder with the POSIX directory calls and sorts its visible entries into folders and
 * files, or does so for several folders in turn as a job. ListFolder touches no shared state and
 * puts its failure into the result, which lets the job run it on a thread it may have to leave
 * behind. The job collects the listings as they come and ends at the first that fails or is given
 * up on.
 */
#include "sentence/folder_listing.h"

#include "platform/call_unless_stopped.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kr471 {

namespace {

void SortAsShown(QStringList& names) {
    QCollator collator;
    // Digits compare as numbers, so "s2.wav" comes before "s10.wav".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&collator](const QString& a, const QString& b) {
        const int order = collator.compare(a, b);
        // Names that differ only in letter case, as "A.wav" and "a.wav", are equal to the
        // collator; the plain comparison gives them a fixed order.
        return order != 0 ? order < 0 : a < b;
    });
}

QString ErrnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

FolderListing ListFolder(const QString& folder) {
    FolderListing listing;
    listing.Folder = folder;
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        listing.ErrorText = ErrnoText(errno);
        return listing;
    }
    DIR* dir = ::fdopendir(fd);
    // On success the stream owns fd and closedir closes it; on failure it is still ours to close,
    // after errno has been read.
    if (!dir) {
        listing.ErrorText = ErrnoText(errno);
        ::close(fd);
        return listing;
    }
    // readdir returns null both at the end and on an error; only errno, cleared beforehand, tells
    // them apart.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue; // hidden, and "." and ".."
        bool isFolder = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        // A link, or a folder that records no kinds: only then is the entry itself asked.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            // Flag 0 follows links, so a link to a folder is listed as a folder. A dangling link
            // fails here and goes into neither list.
            if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0) {
                isFolder = S_ISDIR(st.st_mode);
                isFile = S_ISREG(st.st_mode);
            }
        }
        if (isFolder)
            listing.Folders << QFile::decodeName(entry->d_name);
        else if (isFile)
            listing.Files << QFile::decodeName(entry->d_name);
        // A failed fstatat leaves errno set, which would otherwise pass for a read error at the
        // end.
        errno = 0;
    }
    const int readError = errno;
    ::closedir(dir);
    // A listing that broke off is emptied, so nobody takes part of a folder for the whole.
    if (readError != 0) {
        listing.ErrorText = ErrnoText(readError);
        listing.Folders.clear();
        listing.Files.clear();
        return listing;
    }
    SortAsShown(listing.Folders);
    SortAsShown(listing.Files);
    listing.Ok = true;
    return listing;
}

FolderListingJob::FolderListingJob(QString title, QStringList folders, int limitMs)
    : title_(std::move(title)), folders_(std::move(folders)), limitMs_(limitMs) {}

void FolderListingJob::Run(JobProgress& progress, Prompter&) {
    progress.Begin(folders_.size(), 0);
    for (const QString& folder : folders_) {
        progress.StartFile(folder);
        QElapsedTimer since;
        since.start();
        // The listing captures folder by value because it may still be running after Run has
        // returned.
        const std::optional<FolderListing> listed = CallUnlessStopped<FolderListing>(
            [folder] { return ListFolder(folder); },
            [&] { return progress.StopWanted() || (limitMs_ > 0 && since.hasExpired(limitMs_)); },
            [&progress, folder](bool hangs) {
                progress.NotAnswering(hangs ? FolderNotAnswering(folder) : QString());
            });
        if (!listed) {
            gaveUpOn_ = folder;
            return;
        }
        listings_ << *listed;
        progress.FinishFile(0);
        if (!listed->Ok)
            return;
    }
}

} // namespace kr471
