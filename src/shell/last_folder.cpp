/*
 * Keeps one folder path in an INI file and tests it at each request, so that a dialog is not
 * started in a folder that is gone.
 */
#include "shell/last_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace kr471 {

namespace {

const char* const Key = "Files/LastFolder";

} // namespace

LastFolder::LastFolder(QString settingsPath)
    : path_(settingsPath.isEmpty() ? DefaultPath() : std::move(settingsPath)) {}

QString LastFolder::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kr471/kr471.conf");
}

QString LastFolder::Folder() const {
    const QString kept =
        QSettings(path_, QSettings::IniFormat).value(QLatin1String(Key)).toString();
    // A folder that is missing now is passed over but stays in the file, so it is used again once
    // it is back.
    if (!kept.isEmpty() && QFileInfo(kept).isDir())
        return kept;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void LastFolder::Remember(const QString& filePath) {
    QSettings settings(path_, QSettings::IniFormat);
    // Drops the file name: "/data/a/x.stf" is kept as "/data/a".
    settings.setValue(QLatin1String(Key), QFileInfo(filePath).absolutePath());
    settings.sync();
}

} // namespace kr471
