#pragma once

#include "print/print_plan.h"

namespace kr471 {

// The window that shows the print dialog for the windows it holds: the program editor is made by
// the project editor, which knows nothing of printing, and is handed the main window.
class PrintHost {
public:
    virtual ~PrintHost() = default;
    virtual void ShowPrintDialog(PrintKind kind, int programIndex) = 0;
};

} // namespace kr471
