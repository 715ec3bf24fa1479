/*
 * Both kinds of dialog draw on one queue: each call is recorded, then takes the oldest answer
 * left, so a test must queue its answers in the order the dialogs open.
 */
#include "helpers/scripted_file_dialogs.h"

#include <QTest>

namespace kr471::test {

QString ScriptedFileDialogs::Next(const Shown& shown) {
    shown_.append(shown);
    if (answers_.isEmpty()) {
        // qFail only marks the failure and comes back, so the call still ends as a cancelled
        // dialog.
        QTest::qFail(shown.Save ? "unexpected save dialog" : "unexpected open dialog", __FILE__,
                     __LINE__);
        return {};
    }
    return answers_.takeFirst();
}

QString ScriptedFileDialogs::OpenFileName(QWidget*, const QList<FileFilter>& filters,
                                          const QString& folder) {
    return Next({false, filters, folder, {}});
}

QString ScriptedFileDialogs::SaveFileName(QWidget*, const QList<FileFilter>& filters,
                                          const QString& folder, const QString& defaultSuffix) {
    return Next({true, filters, folder, defaultSuffix});
}

} // namespace kr471::test
