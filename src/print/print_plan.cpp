/*
 * Works out what a print request means before anything is drawn: which pages, how many sheets and
 * under which name. MakePrintout joins the page list and the name into one Printout. Page numbers
 * count from 1 as the user sees them, program indexes from 0, and the change between them is made
 * here.
 */
#include "print/print_plan.h"

#include "data/fixed_texts.h"
#include "data/program_numbers.h"
#include "data/setting_data.h"
#include "data/text_checks.h"

namespace kr471 {

// 67 is 64 programs, the information page and two sentence pages; a card without 512 slots lacks
// the second sentence page.
int LastPage(PrintKind kind, bool slots512) {
    switch (kind) {
    case PrintKind::AllSettingData:
        return slots512 ? 67 : 66;
    case PrintKind::FileInformation:
        return slots512 ? 3 : 2;
    case PrintKind::AllPrograms:
        return ProgramCount;
    case PrintKind::OneProgram:
        break;
    }
    return 1;
}

bool HasPageChoice(PrintKind kind) {
    return kind == PrintKind::AllSettingData || kind == PrintKind::AllPrograms;
}

QList<PageJob> PagesToPrint(PrintKind kind, int first, int last, int programIndex) {
    using Page = PageJob::Page;
    // Both ends count as inside; a first above last selects nothing.
    const auto within = [&](int page) { return page >= first && page <= last; };
    QList<PageJob> pages;
    switch (kind) {
    case PrintKind::AllSettingData:
    case PrintKind::AllPrograms:
        // Page p is program index p - 1: pages 63 to 65 of all setting data give program indexes
        // 62 and 63, then the information page.
        for (int p = 1; p <= ProgramCount; ++p)
            if (within(p))
                pages.append({Page::Program, p - 1});
        if (kind == PrintKind::AllPrograms)
            break;
        if (within(65))
            pages.append({Page::Info, 0});
        if (within(66))
            pages.append({Page::Sentence, 0});
        if (within(67))
            pages.append({Page::Sentence, 256});
        break;
    case PrintKind::FileInformation:
        // The second sentence page is listed for a 128-slot card too; its page printer skips it
        // and SheetCount leaves it out.
        pages = {{Page::Info, 0}, {Page::Sentence, 0}, {Page::Sentence, 256}};
        break;
    case PrintKind::OneProgram:
        pages = {{Page::Program, programIndex}};
        break;
    }
    return pages;
}

Printout MakePrintout(const SettingData& data, PrintKind kind, int first, int last,
                      int programIndex) {
    return {kind, PagesToPrint(kind, first, last, programIndex),
            PrintoutName(data, kind, programIndex)};
}

QString KindTitle(PrintKind kind, int programIndex) {
    switch (kind) {
    case PrintKind::AllSettingData:
        return QStringLiteral("All setting data");
    case PrintKind::FileInformation:
        return QStringLiteral("File information");
    case PrintKind::AllPrograms:
        return QStringLiteral("All programs");
    case PrintKind::OneProgram:
        break;
    }
    // The index counts from 0 and the printed number from 1: index 4 gives "Program P005".
    return QStringLiteral("Program ") + ProgramNoText(programIndex + 1);
}

QString PrintoutName(const SettingData& data, PrintKind kind, int programIndex) {
    const QString project = data.Project.Name.isEmpty() ? NewFileMarker() : data.Project.Name;
    return project + QStringLiteral(" - ") + KindTitle(kind, programIndex);
}

// File information has three jobs, which fill three sheets with 512 slots and two with 128.
int SheetCount(const SettingData& data, const QList<PageJob>& pages) {
    int sheets = 0;
    for (const PageJob& page : pages)
        if (page.Type != PageJob::Page::Sentence || page.Arg == 0 || data.SlotCountUsed() == 512)
            ++sheets;
    return sheets;
}

// With 66 as the last page, "12" stays 12, while "70", "0" and "abc" all give 66.
std::optional<int> CheckTypedPage(const QString& text, int lastPage) {
    if (text.isEmpty())
        return std::nullopt;
    if (!IsDigitText(text))
        return lastPage;
    bool fits = false;
    const qlonglong n = text.toLongLong(&fits);
    // Digits too many for a qlonglong fail to convert and count as a number above the last page.
    if (!fits || n > lastPage)
        return lastPage;
    return n <= 0 ? lastPage : int(n);
}

} // namespace kr471
