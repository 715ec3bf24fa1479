/*
 * Finds the shipped test tone and readies the per-user data folder. PrepareProgramFolder creates
 * the folder first, then drops a tone that the caller's check refuses, and last copies the shipped
 * one when none is left, so first setup and replacement share one copy step.
 */
#include "platform/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace kr471 {

namespace {
const char* const TestToneName = "SIN1KHZ.MP2";
}

QString ShippedTestTonePath() {
    const QStringList candidates = {
        QCoreApplication::applicationDirPath() + "/../share/kr471/" + TestToneName,
        QStringLiteral(KR471_DATA_DIR "/") + TestToneName,
    };
    for (const QString& path : candidates)
        if (QFile::exists(path))
            return QDir::cleanPath(path);
    return {};
}

namespace {

// Without a check, or when the file cannot be opened, the answer is true, so an old tone that
// cannot be read stays where it is.
bool Plays(const QString& tone, TonePlayable playable) {
    QFile file(tone);
    return !playable || !file.open(QIODevice::ReadOnly) || playable(file.read(4));
}

} // namespace

QString PrepareProgramFolder(TonePlayable playable) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    folder = QDir::cleanPath(folder);
    const QString tone = folder + '/' + TestToneName;
    if (QFile::exists(tone) && !Plays(tone, playable)) {
        const QString shipped = ShippedTestTonePath();
        // Only a playable replacement is worth losing the old file for.
        if (!shipped.isEmpty() && Plays(shipped, playable))
            QFile::remove(tone);
    }
    // QFile::copy does not overwrite, so a refused tone has to be gone by now for the shipped one
    // to take its place.
    if (!QFile::exists(tone)) {
        const QString shipped = ShippedTestTonePath();
        if (!shipped.isEmpty())
            QFile::copy(shipped, tone); // a missing tone is reported when a card is written
    }
    return folder;
}

} // namespace kr471
