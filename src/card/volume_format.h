#pragma once

#include "card/format_target.h"

#include <QDeadlineTimer>
#include <QString>
#include <functional>

namespace kr471 {

// How a way of formatting ended.
struct FormatOutcome {
    enum Result {
        Formatted,  // erased, FAT made and mounted again at mountPoint
        Failed,     // error says what failed, with the platform's or the command's text
        NotManaged, // this way cannot format the volume; nothing was touched
        GaveUp,     // a stop was wanted or the time ran out; error says at which step
    };
    Result result = Failed;
    QString mountPoint;
    QString error;
};

// What every wait of a format ends on: the job's wish to stop and the format's time limit.
class FormatWaits {
public:
    FormatWaits(std::function<bool()> stopWanted, QDeadlineTimer deadline)
        : stopWanted_(std::move(stopWanted)), deadline_(deadline) {}

    bool StopWanted() const { return stopWanted_ && stopWanted_(); }
    bool OutOfTime() const { return deadline_.hasExpired(); }
    bool Over() const { return StopWanted() || OutOfTime(); }
    // Asks ready() every pollMs until it holds (true) or the wait is over (false).
    bool Until(const std::function<bool()>& ready, int pollMs = 50) const;
    // Waits ms unless the wait is over first; false then.
    bool Pause(int ms) const;

private:
    std::function<bool()> stopWanted_;
    QDeadlineTimer deadline_;
};

// One way of erasing a card volume and giving it a FAT16 file system with a label, mounted
// again at the end. Format runs on the job's thread as plain code and returns once the card is
// formatted, the way failed, or the waits are over (GaveUp); it never waits past them. A card
// that was taken off for a format that did not happen is mounted again, also after GaveUp, by
// work that then goes on unseen.
class VolumeFormat {
public:
    virtual ~VolumeFormat() = default;
    virtual FormatOutcome Format(const FormatTarget& target, const QString& label,
                                 const FormatWaits& waits) = 0;
};

// The ways of formatting a card, built once for the program: the disk service, asked first, and
// the format commands where it cannot. A way may be used by one format at a time.
class FormatWays {
public:
    virtual ~FormatWays() = default;
    // nullptr where there is no disk service.
    virtual VolumeFormat* DiskService() = 0;
    virtual VolumeFormat& Commands() = 0;
};

} // namespace kr471
