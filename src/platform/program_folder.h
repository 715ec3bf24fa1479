#pragma once

#include <QByteArray>
#include <QString>

namespace kr471 {

// The per-user folder that holds the projects, the work folder and the test tone. It is created
// when missing, and the test tone shipped with the application is copied into it when missing.
// Answers the folder without a trailing "/", or "" when it cannot be created.
// A tone there whose first bytes playable refuses (one from an older version of the
// application that the unit cannot play) is replaced by the shipped one.
using TonePlayable = bool (*)(const QByteArray& firstBytes);
QString PrepareProgramFolder(TonePlayable playable = nullptr);

// Where the shipped test tone SIN1KHZ.MP2 lies: the installed data folder, or the source tree's
// resources when running from the build tree. "" when neither has it.
QString ShippedTestTonePath();

} // namespace kr471
