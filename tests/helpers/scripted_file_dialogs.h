#pragma once

#include "platform/ui/file_dialogs.h"

#include <QList>
#include <QString>

namespace kr471::test {

// Answers the file dialogs with scripted file names ("" = the user cancels) and records which
// dialogs were shown with which filters. A dialog without a scripted answer fails the running
// test and is cancelled.
class ScriptedFileDialogs : public FileDialogs {
public:
    struct Shown {
        bool Save;
        QList<FileFilter> Filters;
        QString Folder;
        QString DefaultSuffix;
    };

    void NextFileName(const QString& path) { answers_.append(path); }
    void NextCancel() { answers_.append(QString()); }

    QString OpenFileName(QWidget* parent, const QList<FileFilter>& filters,
                         const QString& folder) override;
    // Answers the scripted name as it is, without the default suffix: the application must
    // cope with a dialog that adds none.
    QString SaveFileName(QWidget* parent, const QList<FileFilter>& filters, const QString& folder,
                         const QString& defaultSuffix) override;

    const QList<Shown>& All() const { return shown_; }
    int PendingAnswers() const { return int(answers_.size()); }

private:
    QString Next(const Shown& shown);

    QList<Shown> shown_;
    QList<QString> answers_;
};

} // namespace kr471::test
