// The entry of libkr471_printing.so, the module that holds Qt PrintSupport: "Print Setting", its
// preview and CUPS's printers.
#include "print/print_windows.h"
#include "print/ui/print_windows_here.h"
#include "print/ui/printers.h"

namespace kr471 {

namespace {

// One for the program's run: the printer the last dialog was left on is kept with the printers.
class CupsPrintWindows : public PrintWindows {
public:
    void ShowPrintSetting(const PrintContext& context, PrintKind kind, int programIndex,
                          QWidget* parent) override {
        here_.ShowPrintSetting(context, kind, programIndex, parent);
    }

private:
    CupsPrinters printers_;
    PrintWindowsHere here_{printers_};
};

} // namespace

} // namespace kr471

extern "C" Q_DECL_EXPORT int kr471_printing_version() {
    return kr471::PrintWindowsVersion;
}

extern "C" Q_DECL_EXPORT kr471::PrintWindows* kr471_printing_new() {
    return new kr471::CupsPrintWindows;
}
