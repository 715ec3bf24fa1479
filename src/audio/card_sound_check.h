#pragma once

#include <QString>

namespace kr471 {

// Whether the unit plays the file at path, judged by its first frame header as the card write
// judges it: "" when it plays, else why not in words for the user ("stereo; ...",
// "MPEG Layer III (MP3); the unit plays Layer II", "the file cannot be read: ...").
QString CardSoundRefusal(const QString& path);

} // namespace kr471
