/*
 * Compares a card's files with those a write should have left, changing neither side. ListEntries
 * reads the root and CONTENTS once each, a Listing indexes each by case-folded name, and
 * CompareCard claims an entry for each expected file and compares the bytes. Whatever is still
 * unclaimed in CONTENTS is then reported as extra, so Unclaimed has to come after the last claim.
 * A folder or file that cannot be read ends the comparison with Error set, and the result is then
 * incomplete.
 */
#include "card/card_verify.h"

#include "card/card_drives.h"
#include "card/card_writer.h"
#include "platform/file_names.h"
#include "platform/file_system.h"
#include "platform/log_categories.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kr471 {

namespace {

struct Entry {
    QString Name;
    // Points to a string literal, so it needs no freeing. Compare it with strcmp, as equal
    // literals need not share an address.
    const char* What; // "file" for a plain file
};

const char* WhatOf(mode_t mode) {
    if (S_ISREG(mode))
        return "file";
    if (S_ISDIR(mode))
        return "folder";
    if (S_ISLNK(mode))
        return "symbolic link";
    if (S_ISFIFO(mode))
        return "pipe";
    if (S_ISSOCK(mode))
        return "socket";
    return "device";
}

const char* WhatOf(const dirent& entry, int dirFd) {
    switch (entry.d_type) {
    case DT_REG:
        return "file";
    case DT_DIR:
        return "folder";
    case DT_LNK:
        return "symbolic link";
    case DT_FIFO:
        return "pipe";
    case DT_SOCK:
        return "socket";
    case DT_CHR:
    case DT_BLK:
        return "device";
    default:
        break;
    }
    // A file system that does not tell the kind in its listing: ask for this entry only.
    struct stat st {};
    // Links are not followed, so a link is named as such, just as d_type would name it. An entry
    // that cannot be examined still gets a word other than "file" and so is reported, not dropped.
    if (::fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return "entry that cannot be looked at";
    return WhatOf(st.st_mode);
}

// Every entry of folder in one pass; a folder that does not exist (or is no folder) gives none.
FsValue<QList<Entry>> ListEntries(const QString& folder, bool& exists) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    const bool none = !dir && (errno == ENOENT || errno == ENOTDIR);
    exists = !none;
    // An absent folder counts as an empty listing, so the files expected in it come out as Missing
    // instead of ending the check.
    if (none)
        return FsValue<QList<Entry>>::Done({});
    if (!dir)
        return FsValue<QList<Entry>>::Failed(QString::fromLocal8Bit(std::strerror(errno)));
    QList<Entry> entries;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            entries.append({QFile::decodeName(entry->d_name), WhatOf(*entry, ::dirfd(dir))});
        // readdir returns null both at the end and on an error, and errno alone tells them apart.
        // It is cleared before each call because the work in the loop may have set it.
        errno = 0;
    }
    // Saved first, since closedir may change errno.
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        return FsValue<QList<Entry>>::Failed(QString::fromLocal8Bit(std::strerror(error)));
    return FsValue<QList<Entry>>::Done(entries);
}

// A folder's entries by their name in FAT's sense (letter case ignored).
class Listing {
public:
    explicit Listing(QList<Entry> entries) : entries_(std::move(entries)) {
        for (qsizetype i = 0; i < entries_.size(); ++i)
            byName_.insert(entries_[i].Name.toCaseFolded(), i);
    }

    // The entry the write would take for name: the one spelled alike, else the first plain
    // file, else the first; every other of the same name stays unclaimed and is extra.
    const Entry* Claim(const QString& name) {
        // A folder can hold both F05.MP2 and f05.mp2. Asked for F05.MP2, this claims the first by
        // its exact spelling, and the other is left over for Unclaimed.
        const QList<qsizetype> all = byName_.values(name.toCaseFolded());
        qsizetype chosen = -1;
        for (qsizetype i : all)
            if (entries_[i].Name == name)
                chosen = i;
        for (qsizetype i : all)
            if (chosen < 0 && std::strcmp(entries_[i].What, "file") == 0)
                chosen = i;
        if (chosen < 0 && !all.isEmpty())
            chosen = all.last();
        if (chosen < 0)
            return nullptr;
        claimed_.insert(chosen);
        // The pointer leads into entries_, which does not change after construction, so it holds
        // as long as the Listing does.
        return &entries_[chosen];
    }

    // By name: the listing's order is the file system's own.
    QList<Entry> Unclaimed() const {
        QList<Entry> rest;
        for (qsizetype i = 0; i < entries_.size(); ++i)
            if (!claimed_.contains(i))
                rest.append(entries_[i]);
        std::sort(rest.begin(), rest.end(),
                  [](const Entry& a, const Entry& b) { return a.Name < b.Name; });
        return rest;
    }

private:
    QList<Entry> entries_;
    // Holds positions in entries_, so that list must not be reordered; Unclaimed sorts a copy.
    QMultiHash<QString, qsizetype> byName_;
    QSet<qsizetype> claimed_;
};

} // namespace

// contents.Error is not looked at here. After a failed plan Files is empty and everything in
// CONTENTS would come out as extra, so the caller has to check it beforehand.
CardComparison CompareCard(const CardContents& contents, const QString& cardRoot,
                           const FileSystem& fs) {
    CardComparison result;
    result.Planned = int(contents.Files.size());
    const QString contentsName = QString::fromLatin1(CardContentsName);
    bool rootExists = false;
    bool hasContents = false;
    FsValue<QList<Entry>> rootEntries = ListEntries(cardRoot, rootExists);
    FsValue<QList<Entry>> contentsEntries =
        ListEntries(JoinPath(cardRoot, contentsName), hasContents);
    for (const FsValue<QList<Entry>>* listed : {&rootEntries, &contentsEntries})
        if (!*listed) {
            result.Error = listed->ErrorText;
            return result;
        }
    qCInfo(LogCard) << "card check of" << cardRoot << ":" << rootEntries.Value.size()
                    << "entries in the root," << contentsEntries.Value.size() << "in CONTENTS";
    Listing root(rootEntries.Value);
    Listing inContents(contentsEntries.Value);
    for (const CardFile& file : contents.Files) {
        // "CONTENTS/F05.MP2" has its cut at 8 and gives "F05.MP2", looked up in CONTENTS.
        // "KR471.CSV" has none, so cut is -1, mid(0) keeps the whole name and the root is
        // searched.
        const qsizetype cut = file.Path.lastIndexOf('/');
        const QString name = file.Path.mid(cut + 1);
        const Entry* onCard = (cut < 0 ? root : inContents).Claim(name);
        if (!onCard) {
            result.Differences.append({CardDifferenceKind::Missing, file.Path, {}});
            continue;
        }
        const QString shown = cut < 0 ? onCard->Name : file.Path.left(cut + 1) + onCard->Name;
        // Tested before reading, so that no folder, pipe or device is read as a file; a pipe could
        // block the check.
        if (std::strcmp(onCard->What, "file") != 0) {
            result.Differences.append(
                {CardDifferenceKind::NotAFile, shown, QString::fromLatin1(onCard->What)});
            continue;
        }
        FsValue<QByteArray> expected = FsValue<QByteArray>::Done(file.Bytes);
        if (!file.Source.isEmpty())
            expected = fs.ReadFile(file.Source, CardSizeLimit);
        if (!expected) {
            result.Error = expected.ErrorText;
            return result;
        }
        const FsValue<QByteArray> held =
            fs.ReadFromMedium(JoinPath(cardRoot, shown), CardSizeLimit);
        if (!held) {
            result.Error = held.ErrorText;
            return result;
        }
        // Counts files that differ as well. With 10 planned, one missing and one a folder,
        // Compared ends at 8.
        ++result.Compared;
        qCDebug(LogCard) << "compared" << shown
                         << (held.Value == expected.Value ? "alike" : "differs");
        if (held.Value != expected.Value)
            result.Differences.append({CardDifferenceKind::Differs, shown, {}});
    }
    // Refused files are not in contents.Files, so an old copy of one still on the card shows up
    // here.
    for (const Entry& extra : inContents.Unclaimed()) {
        result.Differences.append({CardDifferenceKind::Extra, contentsName + '/' + extra.Name,
                                   QString::fromLatin1(extra.What)});
        ++result.Extra;
    }
    return result;
}

} // namespace kr471
