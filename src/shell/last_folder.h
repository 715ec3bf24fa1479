#pragma once

#include <QString>

namespace kr471 {

// The folder where Open and Save as start: the one last used by either, remembered across runs
// in a small settings file under the user's configuration folder, else the user's documents
// folder. It is the only thing the program keeps there.
class LastFolder {
public:
    // settingsPath: the file that keeps it ("" for the application's own, see DefaultPath).
    explicit LastFolder(QString settingsPath = {});

    // ~/.config/kr471/kr471.conf, or wherever XDG_CONFIG_HOME points.
    static QString DefaultPath();

    // The remembered folder while it still exists, else the documents folder (the home folder
    // where there is none).
    QString Folder() const;
    // Remembers the folder that holds the file at path.
    void Remember(const QString& filePath);

private:
    QString path_;
};

} // namespace kr471
