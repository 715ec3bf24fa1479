#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace kr471 {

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

// The real ones: Qt's own file dialog, which understands the any-case patterns, titled "Open"
// and "Save as".
class QtFileDialogs : public FileDialogs {
public:
    QString OpenFileName(QWidget* parent, const QList<FileFilter>& filters,
                         const QString& folder) override;
    QString SaveFileName(QWidget* parent, const QList<FileFilter>& filters, const QString& folder,
                         const QString& defaultSuffix) override;
};

} // namespace kr471
