#pragma once

#include "platform/file_system.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace kr471 {

// The recovery copy of unsaved work: a setting file in the per-user state folder, beside a small
// file that names the setting file it was made from and holds the copy's checksum. Writing and
// removing happen on a thread of the store's own, so that a slow home folder never holds up the
// window; they happen in the order asked, and where several wait only the last one asked is done
// (each replaces the copy or removes it, so the last alone decides what is left).
class RecoveryStore {
public:
    // folder: where the copy lives; fs: used on the store's thread only.
    RecoveryStore(FileSystem& fs, QString folder);
    ~RecoveryStore(); // does what is still asked, then ends its thread

    // $XDG_STATE_HOME/kr471, by default ~/.local/state/kr471.
    static QString DefaultFolder();

    const QString& Folder() const { return folder_; }
    QString CopyPath() const;
    QString OriginPath() const;

    struct Found {
        QString Origin;      // the setting file the copy was made from; "" for a new project
        QDateTime Written;   // when the copy was written
        QByteArray Checksum; // SHA-256 of the copy as written, in hex; "" where unknown
    };
    // The copy a run before this one left. Asked once at start, on the calling thread.
    std::optional<Found> Find() const;
    // The copy's bytes; a copy that differs from the checksum written beside it fails.
    FsValue<QByteArray> Read() const;
    // Renames the copy aside (recovery.stf.<why>-<time>: "broken", "declined") and answers its
    // new path, or the system's error text when it cannot. Nothing is found there afterwards.
    FsValue<QString> KeepAside(const QString& why);

    // Asked of the store's thread.
    void Write(QByteArray setting, QString origin);
    void Remove();
    // Waits until everything asked is done: the result of the last write or removal.
    FsResult Finish();
    // Without waiting: whether the last write or removal done so far failed.
    bool LastFailed();

private:
    struct Task {
        bool remove = false;
        QByteArray setting;
        QString origin;
    };
    void Work();
    FsResult Do(const Task& task);

    FileSystem& fs_;
    QString folder_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Task> waiting_;
    bool busy_ = false;
    bool ending_ = false;
    FsResult last_ = FsResult::Done();
    std::thread thread_;
};

} // namespace kr471
