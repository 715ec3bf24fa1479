#pragma once

namespace kr471 {

// What a program window needs from the tab that opened it.
class ProgramEditorHost {
public:
    virtual ~ProgramEditorHost() = default;
    // A program window opened: the editor's other tabs and the copy button are locked.
    virtual void ProgramWindowOpened() = 0;
    // Program window of program n closed: its slot is freed, and with the last one the editor
    // is unlocked.
    virtual void ProgramWindowClosed(int programNo) = 0;
    // The program number currently chosen on the tab (1..64).
    virtual int ChosenProgramNo() const = 0;
};

} // namespace kr471
