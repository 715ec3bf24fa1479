#include "helpers/scripted_file_dialogs.h"

#include <QTest>

namespace kr471::test {

QString ScriptedFileDialogs::Next(bool save, const QList<FileFilter>& filters,
                                  const QString& folder) {
    shown_.append({save, filters, folder});
    if (answers_.isEmpty()) {
        QTest::qFail(save ? "unexpected save dialog" : "unexpected open dialog", __FILE__,
                     __LINE__);
        return {};
    }
    return answers_.takeFirst();
}

QString ScriptedFileDialogs::OpenFileName(QWidget*, const QList<FileFilter>& filters,
                                          const QString& folder) {
    return Next(false, filters, folder);
}

QString ScriptedFileDialogs::SaveFileName(QWidget*, const QList<FileFilter>& filters,
                                          const QString& folder) {
    return Next(true, filters, folder);
}

} // namespace kr471::test
