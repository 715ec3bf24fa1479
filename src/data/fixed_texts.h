#pragma once

#include <QString>

namespace kr471 {

// Texts and markers that more than one window uses. Each has one home here, so that a change
// reaches every place that shows it.

// The answer to every refused entry in a box.
inline QString IncorrectValueText() {
    return QStringLiteral("Incorrect value has been entered.");
}

// The question before a project folder is made; the project name follows it.
inline QString SetFolderQuestionText() {
    return QStringLiteral(" Set folder of Sentence file:");
}

// The setting file name of a project that was never saved.
inline QString NewFileMarker() {
    return QStringLiteral("New File");
}

// The card-slot menu's only item when no drive can hold a card.
inline QString NoCardSlotCaption() {
    return QStringLiteral("Nothing");
}

// The question before a read-only file of that name is replaced (in the project folder or on
// the card). The line break stands inside the quote, as the system has always shown it.
inline QString ReplaceReadOnlyQuestion(const QString& name) {
    return QStringLiteral("This folder already contains read-only a file named '") + name +
           QStringLiteral("\n',Would like to replace the existing file?");
}

} // namespace kr471
