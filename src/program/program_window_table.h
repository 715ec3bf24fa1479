#pragma once

#include <array>

namespace kr471 {

// The open program windows: which program each of the eight window slots shows.
class ProgramWindowTable {
public:
    static constexpr int SlotCount = 8;
    enum class Refusal { None, AllInUse, AlreadyOpen };
    struct Claim {
        Refusal Refused = Refusal::None;
        int Slot = -1; // 0..7 when not refused
    };

    // Claims the first free slot for program n.
    Claim Open(int programNo);
    // Frees every slot showing program n.
    void Close(int programNo);

    int OpenProgramCount() const { return openCount_; }
    int OpenProgramNo(int slot) const { return openNo_[slot]; }
    bool AnyInUse() const;

private:
    std::array<int, SlotCount> openNo_{};
    int openCount_ = 0;
};

} // namespace kr471
