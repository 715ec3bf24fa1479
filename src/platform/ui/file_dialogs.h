#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace kr471 {

class Prompter;

// One choice of a file dialog's filter list: what the user reads, and the name patterns it
// stands for.
struct FileFilter {
    QString Label;
    QStringList Patterns;
};

// The setting files the Open command offers: every "*.stf", or the card's KR471.CSV. File names
// on Linux are case-sensitive while the card writes KR471.CSV and Windows users write both, so the
// patterns match every letter case.
QList<FileFilter> OpenSettingFilters();
QList<FileFilter> SaveSettingFilters();
// A pattern that matches text in any letter case: "*.stf" -> "*.[sS][tT][fF]".
QString AnyCasePattern(const QString& pattern);
// path with ".suffix" added when its file name has no extension ("plan" and "plan." ->
// "plan.stf"); a path that has one is returned as it is.
QString WithDefaultSuffix(const QString& path, const QString& suffix);

// The open and save dialogs, behind a seam tests can script. An empty answer means the user
// cancelled.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen file must exist. folder: where the dialog starts.
    virtual QString OpenFileName(QWidget* parent, const QList<FileFilter>& filters,
                                 const QString& folder) = 0;
    // Asks before an existing file is overwritten. A name typed without an extension gets
    // defaultSuffix (without its dot) before that question.
    virtual QString SaveFileName(QWidget* parent, const QList<FileFilter>& filters,
                                 const QString& folder, const QString& defaultSuffix) = 0;
};

// The real ones, titled "Open" and "Save as": the desktop's own file dialog where its platform
// theme offers one (GTK, the portal, KDE), else Qt's. Both understand the any-case patterns.
// The question before a file is replaced is asked here, through prompter, on the name the file
// is saved under: a desktop's dialog asks before the default suffix is added, so it would ask
// about "plan" and then let "plan.stf" be overwritten.
class QtFileDialogs : public FileDialogs {
public:
    explicit QtFileDialogs(Prompter& prompter) : prompter_(prompter) {}
    QString OpenFileName(QWidget* parent, const QList<FileFilter>& filters,
                         const QString& folder) override;
    QString SaveFileName(QWidget* parent, const QList<FileFilter>& filters, const QString& folder,
                         const QString& defaultSuffix) override;

private:
    Prompter& prompter_;
};

} // namespace kr471
