#pragma once

#include "print/print_windows.h"

#include <QString>
#include <functional>
#include <memory>

namespace kr471 {

// "Print Setting" from libkr471_printing.so, loaded the first time it is opened. A module that
// cannot be loaded is told through the prompter each time, and nothing is printed.
class PrintModule : public PrintWindows {
public:
    // The module's windows; nullptr when it cannot be loaded, and why in *error.
    using Loader = std::function<std::unique_ptr<PrintWindows>(QString* error)>;
    static std::unique_ptr<PrintWindows> FromModule(QString* error);

    explicit PrintModule(Loader load = FromModule);
    ~PrintModule() override;

    void ShowPrintSetting(const PrintContext& context, PrintKind kind, int programIndex,
                          QWidget* parent) override;

    // Whether the module has been loaded (for the tests of what a start loads).
    bool Loaded() const { return windows_ != nullptr; }

private:
    Loader load_;
    std::unique_ptr<PrintWindows> windows_;
};

} // namespace kr471
