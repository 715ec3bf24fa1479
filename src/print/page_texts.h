#pragma once

#include "data/setting_data.h"

#include <QString>
#include <array>

namespace kr471 {

// What each printed page shows, worked out without a printer.

// The data-information page's file name: what follows the last "/" among the last 30 characters
// of the path; "New File" for a project never saved. A name longer than 29 characters (no "/"
// among the last 30) prints whole: the user reads the name of the file.
QString SettingFileNameText(const QString& path);
// The folder part: the path less that name, with its trailing "/"; "" for "New File". A folder of
// 61 characters or more prints as its first 28, "..." and its last 28.
QString SettingFolderText(const QString& path);

struct InfoRow {
    QString Label;
    QString Value;
};
constexpr int InfoRowCount = 5;
std::array<InfoRow, InfoRowCount> InfoPageRows(const SettingData& data, const QString& path);

// Sentence page rows: 32 on a 512-slot card, 16 on a 128-slot one.
int SentenceRows(const SettingData& data);
// "A001-A008" for row 0 of the page from slot 0, "A257-A264" from slot 256.
QString SentenceRowLabel(int firstSlot, int row);
// A slot's file name less its extension; a name longer than 8 characters then prints nothing.
QString SentenceCellText(const QString& fileName);

constexpr int ProgramRowCount = 7;
std::array<QString, ProgramRowCount> ProgramLabels();
std::array<QString, ProgramRowCount> ProgramValues(const SettingData& data, int programIndex);
// "001-016" for row 0 of the step grid, "113-128" for row 7.
QString StepRowLabel(int row);

} // namespace kr471
