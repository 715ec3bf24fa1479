#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kr471 {

class FileSystem;
class Prompter;

// What becomes of a file dropped on a sentence slot.
struct DropChoice {
    enum Kind {
        AsDropped, // unit-ready, or the user said No: the drop goes on with the file as it is
        Converted, // Path is the converted file, to be dropped in the dropped file's place
        Nothing,   // the conversion failed (and was reported) or was cancelled
    } What = AsDropped;
    QString Path;
};

// The question asked before a dropped file the unit does not play is converted.
QString ConvertQuestionText(const QString& path, const QString& refusal);

// For a dropped file the unit does not play (refusal says why), asks whether to convert it; on
// Yes converts it into folder under a name `taken` does not refuse, as a job over parent, and
// reports a failure with the converter's message.
DropChoice OfferConversion(QWidget* parent, FileSystem& fs, Prompter& prompter, const QString& path,
                           const QString& refusal, const QString& folder,
                           const std::function<bool(const QString&)>& taken);

} // namespace kr471
