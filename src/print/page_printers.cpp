/*
 * Draws the information, sentence and program pages by moving the toolkit's one Grid about the
 * sheet and printing texts into its cells. A page runs from BeginPage through its drawing to
 * EndPage, and a failed step shows its message through Failed and ends the page with false. The
 * grid and the font size live in the toolkit and carry over from step to step, so their order
 * matters.
 */
#include "print/page_printers.h"

#include "data/document.h"
#include "data/step_text.h"
#include "platform/prompter.h"
#include "print/page_footer.h"
#include "print/page_texts.h"
#include "print/print_toolkit.h"

namespace kr471 {

namespace {

void SetGrid(PrintGrid& g, int columns, int rows, double columnWidth, double rowHeight, double top,
             double left) {
    g = {columns, rows, columnWidth, rowHeight, top, left};
}

} // namespace

// Answers false in every case, so that a caller can write "step || Failed()" and both tell the
// user and pass the failure on.
bool PagePrinters::Failed() {
    if (kit_.FailureDetail().isEmpty())
        prompter_.Message(PrintErrorText());
    else
        prompter_.MessageWithDetail(PrintErrorText(), kit_.FailureDetail());
    return false;
}

bool PagePrinters::Setup() {
    return kit_.PrintSetup() || Failed();
}

bool PagePrinters::BeginPage(const QString& title) {
    if (!Setup())
        return false;
    return kit_.PrintPageHeader(title) || Failed();
}

bool PagePrinters::EndPage() {
    // The footer must come before the toolkit's EndPage: text drawn after it would open the next
    // sheet.
    if (footer_)
        footer_->Draw(kit_);
    kit_.EndPage();
    // The drawing calls return nothing, so a failure during the page is noticed here.
    return !kit_.Failed() || Failed();
}

bool PagePrinters::PrintInfoPage() {
    if (!BeginPage(QStringLiteral("KR-471 Data infomation")))
        return false;
    // Labels start at 26 mm (25 and the cell's inset of 1), values at 66 mm; the wrapped last
    // value has no inset and starts at 65 mm.
    SetGrid(kit_.Grid, 2, 5, 40, 10, 35, 25);
    const auto rows = InfoPageRows(doc_.CurrentSetting, doc_.SettingFilePath);
    for (int r = 0; r < InfoRowCount; ++r) {
        kit_.SetFontSize(10);
        kit_.PrintCellText(0, r, rows[r].Label);
        kit_.SetFontSize(8);
        if (r == InfoRowCount - 1)
            kit_.PrintCellTextWrapped(1, r, rows[r].Value);
        else
            kit_.PrintCellText(1, r, rows[r].Value);
    }
    return EndPage();
}

bool PagePrinters::PrintSentencePage(int firstSlot) {
    const SettingData& data = doc_.CurrentSetting;
    // Tested before BeginPage, so that no sheet is opened; having nothing to print counts as
    // success.
    if (data.SlotCountUsed() == 128 && firstSlot != 0)
        return true;
    // The header leaves the title's 16 points behind; the second set-up brings back 9.
    if (!BeginPage(QStringLiteral("Sentence file setting")) || !Setup())
        return false;
    kit_.SetFontSize(6);
    const int rows = SentenceRows(data);
    SetGrid(kit_.Grid, 8, rows, 20, 5, 27, 5);
    for (int r = 0; r < rows; ++r)
        kit_.PrintCellText(0, r, SentenceRowLabel(firstSlot, r));
    // The same cells serve for the column numbers, moved above the lines and to the right of the
    // row labels.
    kit_.Grid.GridLeft = 32;
    kit_.Grid.GridTop = 21;
    for (int c = 0; c < 8; ++c)
        kit_.PrintCellText(c, 0, QString::number(c + 1));
    kit_.Grid.GridLeft = 25;
    kit_.Grid.GridTop = 25;
    kit_.PrintGridLines();
    // The lines were drawn from 25 mm; texts start 2 mm lower to stand inside them.
    kit_.Grid.GridTop = 27;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 8; ++c) {
            // On the page from slot 256, row 2 and column 3 hold slot 256 + 16 + 3 = 275.
            const int slot = firstSlot + 8 * r + c;
            if (slot >= SlotCount)
                break;
            const QString& name = data.Slots[slot].FileName;
            if (!name.isEmpty())
                kit_.PrintCellText(c, r, SentenceCellText(name));
        }
    return EndPage();
}

bool PagePrinters::PrintProgramPage(int programIndex) {
    if (!BeginPage(QStringLiteral("Program setting")) || !Setup())
        return false;
    const SettingData& data = doc_.CurrentSetting;

    SetGrid(kit_.Grid, 1, ProgramRowCount, 40, 5, 35, 25);
    kit_.PrintGridLines();
    kit_.Grid.GridTop = 36;
    const auto labels = ProgramLabels();
    for (int r = 0; r < ProgramRowCount; ++r)
        kit_.PrintCellText(0, r, labels[r]);

    // The value column begins at 65 mm, where the label column (25 + 40) ends.
    SetGrid(kit_.Grid, 1, ProgramRowCount, 30, 5, 35, 65);
    kit_.PrintGridLines();
    kit_.Grid.GridTop = 36;
    kit_.Grid.GridLeft = 67;
    const auto values = ProgramValues(data, programIndex);
    for (int r = 0; r < ProgramRowCount; ++r)
        kit_.PrintCellText(0, r, values[r]);

    SetGrid(kit_.Grid, 1, 8, 10, 10, 103, 5);
    for (int r = 0; r < 8; ++r)
        kit_.PrintCellText(0, r, StepRowLabel(r));
    SetGrid(kit_.Grid, 16, 8, 10, 10, 96, 27);
    for (int c = 0; c < 16; ++c)
        kit_.PrintCellText(c, 0, QString::number(c + 1));
    // Only the origin moves for the lines: 16 columns and 8 rows of 10 mm reach from 25 to 185 mm
    // across and from 100 to 180 mm down.
    kit_.Grid.GridLeft = 25;
    kit_.Grid.GridTop = 100;
    kit_.PrintGridLines();
    kit_.Grid.GridTop = 103;
    const auto& steps = data.Steps[programIndex];
    // Sixteen steps to a row: step index 37 goes to column 5 of row 2. Empty steps leave their
    // cell blank.
    for (int s = 0; s < StepCount; ++s)
        if (!steps[s].isEmpty())
            kit_.PrintCellText(s % 16, s / 16, StepPrintText(steps[s]));
    return EndPage();
}

} // namespace kr471
