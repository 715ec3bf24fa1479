#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace kr471 {

constexpr int SlotCount = 512;
constexpr int ProgramCount = 64;
constexpr int StepCount = 128;

// Section codes passed to the copy and compare operations of Document. A plain number does not
// convert to one; a code made by a cast that names no section copies nothing and compares equal.
enum class SectionCode { SecProject = 0, SecTables = 1, SecSteps = 2, SecAll = 100 };
using enum SectionCode;

// Card attribute bits.
constexpr int CardAttr512Slots = 0x40;
constexpr int CardAttrWriteProtect = 0x10;

// Playback methods in bits 13-15 of the option word.
constexpr uint32_t MethodMask = 0xE000;
constexpr uint32_t MethodContinuous = 0x2000;
constexpr uint32_t MethodSingleProgram = 0x4000;
constexpr uint32_t MethodRepeat = 0x6000;
constexpr uint32_t MethodEndless = 0xC000;
constexpr uint32_t LevelMask = 0x0700;
constexpr uint32_t EndlessIntervalMask = 0x0038;
constexpr uint32_t BusyOutputBit = 0x0001;

constexpr uint32_t DefaultOption = 0x2D01;
constexpr int DefaultCardAttribute = 166;

struct ProjectInfo {
    QString Name;
    QString Creator;
    QString Explanation; // lines separated by CR LF

    bool operator==(const ProjectInfo&) const = default;
};

struct CardInfo {
    QString SettingFileName; // never written into the setting file
    QString Name;
    int Attribute = DefaultCardAttribute; // 16-bit bit set

    bool operator==(const CardInfo&) const = default;
};

struct SentenceSlot {
    QString FileName;   // upper case with ".MP2"; "" = unused
    QString Control;    // "A" and the slot number in three digits
    int SentenceNo = 0; // the slot number for a used slot

    bool operator==(const SentenceSlot&) const = default;
};

struct ProgramRecord {
    QString Name;
    uint32_t Option = DefaultOption; // holds a 16-bit value
    int RepeatCount = 1;             // 1..128, 0 = endless
    int RepeatInterval = 0;          // 0 off, 1..6 tens of seconds, 7..104 minutes + 5

    bool operator==(const ProgramRecord&) const = default;
};

struct SettingData {
    ProjectInfo Project;
    CardInfo Card;
    std::array<SentenceSlot, SlotCount> Slots;
    std::array<ProgramRecord, ProgramCount> Programs;
    // Steps[program][step]: "" = no step, else a four-digit code.
    std::array<std::array<QString, StepCount>, ProgramCount> Steps;

    bool operator==(const SettingData&) const = default;

    int SlotCountUsed() const { return (Card.Attribute & CardAttr512Slots) ? 512 : 128; }
};

} // namespace kr471
