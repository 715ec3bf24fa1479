/*
 * Runs the open and save dialogs and prepares what they need: filters that match any letter case
 * and names with a default suffix. Both dialogs share SetUp; saving adds a loop that settles the
 * final name first and only then asks about replacing a file.
 */
#include "platform/ui/file_dialogs.h"

#include "platform/prompter.h"

#include <QFileDialog>
#include <QFileInfo>

namespace kr471 {

QString AnyCasePattern(const QString& pattern) {
    QString out;
    for (const QChar c : pattern) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        // Only characters with two cases get brackets: "KR471.csv" becomes
        // "[kK][rR]471.[cC][sS][vV]".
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

QString WithDefaultSuffix(const QString& path, const QString& suffix) {
    // Any extension counts, not just the wanted one: "plan.txt" stays as it is with the suffix
    // "stf".
    if (suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    // A name that ends in a dot already has the separator: "plan." must not become "plan..stf".
    return path.endsWith(QLatin1Char('.')) ? path + suffix : path + QLatin1Char('.') + suffix;
}

namespace {

QStringList QtFilters(const QList<FileFilter>& filters) {
    QStringList out;
    for (const FileFilter& f : filters)
        out << f.Label + QStringLiteral(" (") + f.Patterns.join(' ') + ')';
    return out;
}

// No option here may force Qt's own dialog: the desktop's is the one its users know.
void SetUp(QFileDialog& dialog, const QList<FileFilter>& filters) {
    // The any-case patterns would show as clutter; the labels say what each choice is.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(QtFilters(filters));
}

} // namespace

QString QtFileDialogs::OpenFileName(QWidget* parent, const QList<FileFilter>& filters,
                                    const QString& folder) {
    QFileDialog dialog(parent, QStringLiteral("Open"), folder);
    SetUp(dialog, filters);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The selection is tested as well, since constFirst() needs a list that is not empty.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtFileDialogs::SaveFileName(QWidget* parent, const QList<FileFilter>& filters,
                                    const QString& folder, const QString& defaultSuffix) {
    QFileDialog dialog(parent, QStringLiteral("Save as"), folder);
    SetUp(dialog, filters);
    // Asked below, once, on the name with its suffix.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // Left only by a cancel, a name that does not exist yet, or a Yes.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        // Applied even though the dialog knows the suffix: a name that already has it comes back
        // unchanged, so it is never added twice. The test, the question and the result all use
        // this one path.
        const QString path = WithDefaultSuffix(dialog.selectedFiles().constFirst(), defaultSuffix);
        if (!QFileInfo::exists(path))
            return path;
        const QString question = QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                     .arg(QFileInfo(path).fileName());
        if (prompter_.Ask(PromptId::ReplaceFile, question, PromptButtons::YesNo,
                          PromptIcon::Warning) == PromptAnswer::Yes)
            return path;
        // No: back to the dialog with the name still there to change, as the desktop's own
        // question does.
        dialog.selectFile(path);
    }
}

} // namespace kr471
