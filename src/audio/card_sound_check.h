#pragma once

#include <QString>

namespace kr471 {

class FileSystem;

// Whether the unit plays a file, judged by its first frame header as the card write judges it.
struct CardSoundCheck {
    QString ReadError; // the system's text when the file cannot be read; "" when it was read
    QString Refusal;   // why the unit does not play what was read; "" when it plays
    bool Plays() const { return ReadError.isEmpty() && Refusal.isEmpty(); }
};

CardSoundCheck CheckCardSound(const FileSystem& fs, const QString& path);

// "" when the unit plays the file at path, else why not in words for the user ("stereo; ...",
// "MPEG Layer III (MP3); the unit plays Layer II", or the system's text when it cannot be read).
QString CardSoundRefusal(const FileSystem& fs, const QString& path);

} // namespace kr471
