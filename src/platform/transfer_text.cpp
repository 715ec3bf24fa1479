/*
 * Builds the progress text from the parts that are known: a count or total of 0 leaves its part
 * out.
 */
#include "platform/transfer_text.h"

#include <QLocale>

namespace kr471 {

namespace {

QString Size(qint64 bytes) {
    // The C locale and SI units make 1200000 bytes "1.2 MB" on every desktop.
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

} // namespace

QString TransferText(const TransferState& state) {
    QString text = state.Name;
    if (state.FileCount > 0)
        text += QStringLiteral("\nFile %1 of %2").arg(state.FileNo).arg(state.FileCount);
    if (state.Total > 0)
        text += QStringLiteral(" - %1 of %2").arg(Size(state.Done), Size(state.Total));
    return text;
}

} // namespace kr471
