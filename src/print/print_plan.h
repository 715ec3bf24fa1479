#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace kr471 {

struct SettingData;

// What the print dialog prints; 3 is not used.
enum class PrintKind { AllSettingData = 0, FileInformation = 1, AllPrograms = 2, OneProgram = 4 };

// One printed page: a program page (Arg the program index), the data-information page, or a
// sentence page (Arg the first slot, 0 or 256).
struct PageJob {
    enum class Page { Program, Info, Sentence };
    Page Type;
    int Arg = 0;
    bool operator==(const PageJob&) const = default;
};

// The last page number of a kind: 66 or 67 for all setting data, 2 or 3 for the file
// information, 64 for all programs, 1 for one program.
int LastPage(PrintKind kind, bool slots512);
// Whether the option buttons choose the pages of this kind.
bool HasPageChoice(PrintKind kind);
// The pages of first .. last in print order. All setting data: programs 1 .. 64 are pages
// 1 .. 64, the data information 65, the sentence pages 66 and 67. The file information and one
// program always print whole.
QList<PageJob> PagesToPrint(PrintKind kind, int first, int last, int programIndex);

// One printout: its pages, the name the print queue and the footer know it by, and whether each
// sheet gets the footer that tells project, kind and page.
struct Printout {
    PrintKind Kind = PrintKind::AllSettingData;
    QList<PageJob> Pages;
    QString Name;
    bool Footer = true;
};
// The pages of first .. last of a kind, named after the project and the kind.
Printout MakePrintout(const SettingData& data, PrintKind kind, int first, int last,
                      int programIndex);
// "All setting data", "File information", "All programs", or "Program P005" for one program.
QString KindTitle(PrintKind kind, int programIndex);
// The project name, "New File" for a project without one, " - " and the kind's title.
QString PrintoutName(const SettingData& data, PrintKind kind, int programIndex);
// The sheets the pages fill: the sentence page from slot 256 of a 128-slot card fills none.
int SheetCount(const SettingData& data, const QList<PageJob>& pages);

// The check of a typed page box against its scroll bar's last page: what the box then shows.
// Nothing for an empty box; a number above the last page becomes the last page; anything else,
// or a number of 0 or less, gives the last page too, shown by the scroll bar at its minimum.
std::optional<int> CheckTypedPage(const QString& text, int lastPage);

} // namespace kr471

Q_DECLARE_METATYPE(kr471::PageJob)
