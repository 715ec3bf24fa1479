#include "cli/commands.h"

namespace kr471::cli {

// Filled by the card slot detection work.
int RunDrives(const QStringList&, QTextStream&, QTextStream& err) {
    err << "kr471ctl: drives: not built yet\n";
    return ExitUsage;
}

} // namespace kr471::cli
