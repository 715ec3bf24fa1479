#pragma once

#include "print/print_windows.h"

namespace kr471 {

class Printers;

// "Print Setting" on the printers it is handed, built in the program that links it (the module
// holds one on CUPS's printers; tests hand it theirs).
class PrintWindowsHere : public PrintWindows {
public:
    explicit PrintWindowsHere(Printers& printers) : printers_(printers) {}

    void ShowPrintSetting(const PrintContext& context, PrintKind kind, int programIndex,
                          QWidget* parent) override;

private:
    Printers& printers_;
};

} // namespace kr471
