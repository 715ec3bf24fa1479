#include "editor/program_tab.h"

namespace kr471 {

ProgramTab::ProgramTab(Document& doc, Prompter& prompter, QMdiArea* mdi, QTabWidget* mainTab,
                       QWidget* parent)
    : QWidget(parent), doc_(doc), prompter_(prompter), mdi_(mdi), mainTab_(mainTab) {}

ProgramTab::~ProgramTab() = default;

void ProgramTab::CloseAllProgramWindows() {}

int ProgramTab::OpenProgramCount() const { return 0; }

} // namespace kr471
