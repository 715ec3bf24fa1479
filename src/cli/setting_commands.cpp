#include "cli/commands.h"

namespace kr471::cli {

// Filled by the setting file work.
static int NotYet(QTextStream& err) {
    err << "kr471ctl: not built yet\n";
    return ExitUsage;
}
int RunCheck(const QStringList&, QTextStream&, QTextStream& err) {
    return NotYet(err);
}
int RunResave(const QStringList&, QTextStream&, QTextStream& err) {
    return NotYet(err);
}
int RunCardFile(const QStringList&, QTextStream&, QTextStream& err) {
    return NotYet(err);
}
int RunShow(const QStringList&, QTextStream&, QTextStream& err) {
    return NotYet(err);
}

} // namespace kr471::cli
