#pragma once

#include "platform/file_system.h"

#include <QHash>
#include <QString>
#include <mutex>

namespace kr471 {

// How long the unit plays a sentence file: its whole frames times the samples of a frame over
// the sampling frequency.
struct SoundLength {
    qint64 Samples = 0;
    int SampleRate = 0;
    QString Reason; // why the length is not known: the file cannot be read or will not play

    bool Known() const { return Reason.isEmpty() && SampleRate > 0; }
    double Seconds() const { return Known() ? double(Samples) / SampleRate : 0.0; }
};

// The lengths of sentence files, read through the file system as the card write reads them and
// kept by path while the file keeps its size and time of change, so that asking again while
// the user types reads nothing. May be asked on several threads at once.
class SoundLengths {
public:
    explicit SoundLengths(const FileSystem& fs) : fs_(fs) {}
    SoundLength Of(const QString& path) const;
    const FileSystem& Files() const { return fs_; }
    // The frames of path are read; tells the tests and the log how often a file was read.
    qint64 Reads() const;

private:
    struct Entry {
        FileStamp Stamp;
        SoundLength Length;
    };
    const FileSystem& fs_;
    mutable std::mutex lock_;
    mutable QHash<QString, Entry> kept_;
    mutable qint64 reads_ = 0;
};

// The length read from the bytes of a whole file.
SoundLength LengthOfSound(const QByteArray& bytes);

// Seconds with `decimals` decimals and " s" ("2.5 s").
QString SecondsText(double seconds, int decimals);

} // namespace kr471
