#pragma once

#include <QString>

namespace kr471 {

class Document;
class PageFooter;
class PrintToolkit;
class Prompter;

// The three printed pages, drawn from CurrentSetting. Each begins with the toolkit's set-up;
// when that fails it shows "Print error! Can not print out." and answers false.
class PagePrinters {
public:
    PagePrinters(PrintToolkit& toolkit, const Document& doc, Prompter& prompter)
        : kit_(toolkit), doc_(doc), prompter_(prompter) {}

    bool PrintInfoPage();
    // firstSlot 0 or 256; a 128-slot card has no page from 256 and prints nothing for it.
    bool PrintSentencePage(int firstSlot);
    bool PrintProgramPage(int programIndex);
    // Each page then ends with this footer; none without it.
    void SetFooter(PageFooter* footer) { footer_ = footer; }

private:
    bool Setup();
    // The set-up and the header that open every page, and the page's end.
    bool BeginPage(const QString& title);
    bool EndPage();
    bool Failed();

    PrintToolkit& kit_;
    const Document& doc_;
    Prompter& prompter_;
    PageFooter* footer_ = nullptr;
};

inline QString PrintErrorText() {
    return QStringLiteral("Print error! Can not print out.");
}

} // namespace kr471
