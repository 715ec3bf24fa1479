/*
 * Keeps which program sits in which of eight window slots, with 0 marking a free slot and
 * openCount_ counting the occupied ones; Open and Close change both together.
 */
#include "program/program_window_table.h"

#include <algorithm>

namespace kr471 {

ProgramWindowTable::Claim ProgramWindowTable::Open(int programNo) {
    if (openCount_ >= SlotCount)
        return {Refusal::AllInUse, -1};
    // Checked before a slot is taken, so one program cannot hold two: with {5, 0, ...}, Open(5) is
    // refused and Open(7) gets slot 1.
    if (std::find(openNo_.begin(), openNo_.end(), programNo) != openNo_.end())
        return {Refusal::AlreadyOpen, -1};
    const auto free = std::find(openNo_.begin(), openNo_.end(), 0);
    if (free == openNo_.end())
        return {Refusal::AllInUse, -1};
    *free = programNo;
    ++openCount_;
    return {Refusal::None, int(free - openNo_.begin())};
}

void ProgramWindowTable::Close(int programNo) {
    bool found = false;
    for (int& n : openNo_) {
        if (n == programNo) {
            n = 0;
            found = true;
        }
    }
    // Only a registered window lowers the count, so closing twice cannot drift it.
    if (found && openCount_ > 0)
        --openCount_;
}

bool ProgramWindowTable::AnyInUse() const {
    return std::any_of(openNo_.begin(), openNo_.end(), [](int n) { return n != 0; });
}

} // namespace kr471
