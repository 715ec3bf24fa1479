/*
 * Builds the filter lists for setting files and runs Qt's file dialog with them. The filters keep
 * a plain label beside a pattern that matches any letter case; QtFilters joins both into the
 * strings Qt expects, and Run sets up one dialog for opening or saving. Both public methods of
 * QtFileDialogs only choose between these two uses of Run.
 */
#include "platform/ui/file_dialogs.h"

#include <QFileDialog>

namespace kr471 {

QString AnyCasePattern(const QString& pattern) {
    QString out;
    for (const QChar c : pattern) {
        // Characters without case pass through unchanged: "KR471.csv" becomes
        // "[kK][rR]471.[cC][sS][vV]".
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        if (lower != upper)
            out += QLatin1Char('[') + lower + upper + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

QList<FileFilter> OpenSettingFilters() {
    return {
        {QStringLiteral("*.stf"), {AnyCasePattern(QStringLiteral("*.stf"))}},
        {QStringLiteral("KR471.csv"), {AnyCasePattern(QStringLiteral("KR471.csv"))}},
    };
}

QList<FileFilter> SaveSettingFilters() {
    return {{QStringLiteral("*.stf"), {AnyCasePattern(QStringLiteral("*.stf"))}}};
}

namespace {

// Gives "*.stf (*.[sS][tT][fF])" for the first filter. Qt takes the patterns from the parentheses
// and splits them at spaces, so a pattern must not contain one.
QStringList QtFilters(const QList<FileFilter>& filters) {
    QStringList out;
    for (const FileFilter& f : filters)
        out << f.Label + QStringLiteral(" (") + f.Patterns.join(' ') + ')';
    return out;
}

QString Run(QWidget* parent, const QList<FileFilter>& filters, const QString& folder, bool save,
            const QString& defaultSuffix = {}) {
    QFileDialog dialog(parent, save ? QStringLiteral("Save as") : QStringLiteral("Open"), folder);
    // The any-case patterns would show as clutter; the labels say what each choice is.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(QtFilters(filters));
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(defaultSuffix);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // Accepted with nothing selected counts as cancelled, which also keeps constFirst from meeting
    // an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString QtFileDialogs::OpenFileName(QWidget* parent, const QList<FileFilter>& filters,
                                    const QString& folder) {
    return Run(parent, filters, folder, false);
}

QString QtFileDialogs::SaveFileName(QWidget* parent, const QList<FileFilter>& filters,
                                    const QString& folder, const QString& defaultSuffix) {
    return Run(parent, filters, folder, true, defaultSuffix);
}

} // namespace kr471
