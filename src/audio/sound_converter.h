#pragma once

#include "audio/convert_options.h"

#include <QString>
#include <QtGlobal>
#include <functional>

namespace kr471 {

struct ConvertResult {
    QString Name;  // the made file's name ("WELCOMEM.MP2"); "" when nothing was made
    QString Path;  // its full path
    QString Error; // why nothing was made, naming the source file; "" when made or cancelled
    bool Cancelled = false;
    bool Made() const { return !Name.isEmpty(); }
};

// What the caller learns and decides while a file is converted. Both are called on the thread
// that converts.
struct ConvertControl {
    std::function<bool()> Cancelled;                      // asked between two chunks
    std::function<void(qint64 done, qint64 total)> Moved; // how far through the source it is
    // Whether a name is in use besides the files of the target folder (which always count).
    std::function<bool(const QString& name)> Taken;
};

// Converts the sound file at source into a file the unit plays: one channel, the asked sampling
// frequency and bit rate, MPEG-1 Layer II, under a free 8.3 upper-case name in targetFolder. It
// is written under a hidden temporary name and renamed at the end, so that a failure or a
// cancel leaves nothing behind. Runs on any thread; takes no lock and shows nothing.
ConvertResult ConvertSound(const QString& source, const QString& targetFolder,
                           const ConvertOptions& options, const ConvertControl& control = {});

// "NAME: reason", the form every conversion failure takes.
QString ConvertFailureText(const QString& source, const QString& reason);

} // namespace kr471
