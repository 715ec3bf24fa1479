#include "helpers/scripted_file_dialogs.h"

#include <QTest>

namespace kr471::test {

QString ScriptedFileDialogs::Next(bool save, const QList<FileFilter>& filters) {
    shown_.append({save, filters});
    if (answers_.isEmpty()) {
        QTest::qFail(save ? "unexpected save dialog" : "unexpected open dialog", __FILE__,
                     __LINE__);
        return {};
    }
    return answers_.takeFirst();
}

QString ScriptedFileDialogs::OpenFileName(QWidget*, const QList<FileFilter>& filters) {
    return Next(false, filters);
}

QString ScriptedFileDialogs::SaveFileName(QWidget*, const QList<FileFilter>& filters) {
    return Next(true, filters);
}

} // namespace kr471::test
