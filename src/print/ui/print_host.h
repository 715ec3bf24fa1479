#pragma once

#include "print/print_plan.h"

#include <QWidget>

namespace kr471 {

// The window that shows the print dialog for the windows it holds: the program editor is made by
// the project editor, which knows nothing of printing, and asks the main window around it.
class PrintHost {
public:
    virtual ~PrintHost() = default;
    virtual void ShowPrintDialog(PrintKind kind, int programIndex) = 0;
};

// The nearest window around widget that is a print host, or nullptr.
inline PrintHost* FindPrintHost(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* host = dynamic_cast<PrintHost*>(w))
            return host;
    return nullptr;
}

} // namespace kr471
