#pragma once

#include "platform/fat_boot_sector.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace kr471 {

// What statvfs answered for a mount point, in bytes except blocks.
struct VolumeSizes {
    qint64 blocks = 0; // f_blocks: the cluster count on a kernel vfat mount
    qint64 totalBytes = 0;
    qint64 freeBytes = 0;
    qint64 availableBytes = 0;
};

// The questions that touch a volume itself, and so can hang with it (a FUSE daemon that stops
// answering, a pulled network disk behind an image).
struct VolumeQuestion {
    QString mount;      // the mount's id and mount point: one question at a time per mount
    QString mountPoint; // asked for its sizes
    QString fatSource;  // where its FAT boot sector is read; "" when that is not asked
};

struct VolumeAnswer {
    std::optional<VolumeSizes> sizes; // nullopt when statvfs failed
    std::optional<FatVolume> fat;     // nullopt when not asked or no FAT volume
};

// Asks volumes with a time limit. A process stuck on a hung volume cannot be stopped, not even
// killed, until the volume answers: each volume is therefore asked in a child process of its
// own, and the caller waits for all of them together at most the time limit. A volume whose
// child is still stuck from an earlier question is not asked again: it answers "does not answer"
// at once, so that only the first listing after a volume hangs waits. The stuck child is left
// behind and reaped when it ends; it holds none of our files open. Listings on two threads may
// ask at the same time.
class VolumeQuestions {
public:
    using StatVolume = std::function<std::optional<VolumeSizes>(const QString& mountPoint)>;
    enum class Mode {
        Direct, // in this process, without a time limit: for tests that watch the questions
        Forked,
    };

    VolumeQuestions(StatVolume statVolume, Mode mode, int limitMs);
    ~VolumeQuestions();
    VolumeQuestions(const VolumeQuestions&) = delete;
    VolumeQuestions& operator=(const VolumeQuestions&) = delete;

    // One answer for each question, in order; nullopt for a volume that did not answer in time.
    QList<std::optional<VolumeAnswer>> Ask(const QList<VolumeQuestion>& questions);

    int LimitMs() const { return limitMs_; }

private:
    VolumeAnswer AskHere(const VolumeQuestion& question) const;
    void ReapEnded();

    StatVolume statVolume_;
    Mode mode_;
    int limitMs_;
    QMutex stuckLock_;
    QHash<QString, pid_t> stuck_; // mount -> the child still waiting for it; under stuckLock_
};

} // namespace kr471
