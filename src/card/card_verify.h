#pragma once

#include "card/card_plan.h"

#include <QList>
#include <QString>

namespace kr471 {

class FileSystem;

// How a card falls short of what a card write of the project leaves on it.
enum class CardDifferenceKind {
    Differs, // the card's file holds other bytes
    Missing, // the card lacks the file
    Extra,   // a file in CONTENTS that the write does not put there
};

struct CardDifference {
    CardDifferenceKind Kind;
    QString Path; // from the card's root, as the card names it
};

struct CardComparison {
    QList<CardDifference> Differences; // in the order the write puts files, the extra ones last
    int Compared = 0;                  // files of the card read and compared
    QString Error;                     // a file could not be read, in the system's words
};

// Compares the card at cardRoot with contents, every file read from the medium itself (past the
// cache), names matched ignoring letter case as FAT does. Files in the card's root other than
// the setting file are not the card write's and are not looked at.
CardComparison CompareCard(const CardContents& contents, const QString& cardRoot,
                           const FileSystem& fs);

} // namespace kr471
