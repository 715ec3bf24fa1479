#pragma once

#include "audio/convert_options.h"

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <vector>

namespace kr471 {

class FileSystem;
class JobProgress;

struct ConvertResult {
    QString Name;  // the made file's name ("WELCOMEM.MP2"); "" when nothing was made
    QString Path;  // its full path
    QString Error; // why nothing was made, naming the source file; "" when made or cancelled
    bool Cancelled = false;
    bool Made() const { return !Name.isEmpty(); }
};

// Whether a name is in use besides the files of the target folder (which always count).
using NameTaken = std::function<bool(const QString& name)>;

// Converts the sound file at source into a file the unit plays: one channel, the asked sampling
// frequency and bit rate, MPEG-1 Layer II, under a free 8.3 upper-case name in targetFolder.
// It is written through fs as it is made and named at the end, so that a failure or a stop
// leaves nothing behind. progress hears Advance (in the units of ConvertUnits) and is asked
// StopWanted between two chunks; Begin, StartFile and FinishFile are the caller's. Runs on any
// thread; shows nothing.
ConvertResult ConvertSound(FileSystem& fs, const QString& source, const QString& targetFolder,
                           const ConvertOptions& options, JobProgress& progress,
                           const NameTaken& taken = {});

// How much progress converting a file of size bytes counts: its bytes once for every pass
// over them.
qint64 ConvertUnits(qint64 size, const ConvertOptions& options);

// "NAME: reason", the form every conversion failure takes.
QString ConvertFailureText(const QString& source, const QString& reason);

// Multiplies the samples by gain, saturating at the 16-bit limits.
void ApplyGain(std::vector<std::int16_t>& samples, double gain);

} // namespace kr471
