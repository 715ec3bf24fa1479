#pragma once

#include "print/print_plan.h"

class QWidget;

namespace kr471 {

class Document;
class FileDialogs;
class FileSystem;
class Prompter;

// What "Print Setting" works with, from the window that opens it.
struct PrintContext {
    const Document& doc;
    Prompter& prompter;
    FileDialogs& dialogs;
    FileSystem& fs;
};

// Opens "Print Setting". The program's own is in a module of its own (libkr471_printing.so,
// which holds Qt PrintSupport), loaded the first time it is opened, so that a start loads none
// of Qt PrintSupport.
class PrintWindows {
public:
    virtual ~PrintWindows() = default;
    // Shows "Print Setting" for kind (and programIndex) over parent, modally; returns once it
    // has closed.
    virtual void ShowPrintSetting(const PrintContext& context, PrintKind kind, int programIndex,
                                  QWidget* parent) = 0;
};

// What the module and the program must agree on; a module of another version is not used.
constexpr int PrintWindowsVersion = 1;

} // namespace kr471
