#pragma once

#include <QLocale>

class QCoreApplication;

namespace kr471 {

// Qt's own texts (the file dialog's buttons and labels, a box's Yes and No) in the user's
// language, from the system's translations folder; the program's own texts stay English.
// False where the system has none for the locale: Qt's texts stay English then.
bool InstallQtTranslations(QCoreApplication& app, const QLocale& locale = QLocale());

} // namespace kr471
