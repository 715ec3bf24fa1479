#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace kr471 {

class SettingLines;

// The explanation is written as the plain EXPLE record whenever that record reads back to the
// same text, as the original program wrote it. The plain record cannot hold every text: its
// first line must not be empty, no line but the last may end with a comma, it spans at most 12
// lines, and it holds only whole CR LF line breaks. Such a text is written as one EXPLESC line,
// in which "\\" stands for a backslash, "\r" and "\n" for CR and LF, and "\uXXXX" for a
// character the code page cannot hold (the boxes refuse those; an EXPLESC record may still bring
// one in, and it must not turn into "?" on the next save). A file that holds EXPLESC was never
// readable by the original program, so no file it could read changes.
inline constexpr const char* ExplanationKey = "EXPLE";
inline constexpr const char* EscapedExplanationKey = "EXPLESC";

// The record's lines (without the last line end) as the writer puts them into the file.
QString ExplanationRecord(const QString& explanation);

struct PlainExplanation {
    enum Status { Ok, FormatError, PastEnd } State = Ok;
    QString Text;
};

// Reads the plain record whose value text (everything after "EXPLE,") is given, taking further
// lines from lines until one ends with a comma, at most 11 of them.
PlainExplanation ReadPlainExplanation(QStringView valueText, SettingLines& lines);

// The explanation held by an EXPLESC value (without its closing comma); nothing when an escape
// is not one the writer makes.
std::optional<QString> UnescapeExplanation(QStringView value);

} // namespace kr471
