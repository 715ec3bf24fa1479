/*
 * Doubles every "[*]" in a title: "a[*]b" becomes "a[*][*]b".
 */
#include "platform/ui/window_title.h"

namespace kr471 {

QString TitleShowingAsWritten(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    return shown;
}

} // namespace kr471
