#pragma once

#include "card/card_plan.h"

#include <QList>
#include <QString>

namespace kr471 {

class FileSystem;

// How a card falls short of what a card write of the project leaves on it.
enum class CardDifferenceKind {
    Differs,  // the card's file holds other bytes
    Missing,  // the card lacks the file
    NotAFile, // the file's name holds a folder, pipe, link or device instead
    Extra,    // an entry in CONTENTS that the write does not leave there
};

struct CardDifference {
    CardDifferenceKind Kind;
    QString Path; // from the card's root, as the card names it
    QString What; // for NotAFile and Extra: "folder", "pipe", ...; "file" for a plain file
};

struct CardComparison {
    QList<CardDifference> Differences; // in the order the write puts files, the extra ones last
    int Compared = 0;                  // files of the card read and compared
    int Planned = 0;                   // files the write puts on the card
    int Extra = 0;                     // entries of CONTENTS the write does not leave
    QString Error;                     // a file could not be read, in the system's words
};

// Compares the card at cardRoot with contents, every file read from the medium itself (past the
// cache), names matched ignoring letter case as FAT does. Every entry of CONTENTS that a write
// does not leave is listed: one that is no plain file, a file the project does not hold, and a
// second name that differs only in letter case from a project's file. Entries in the card's root
// other than the setting file are not the card write's and are not looked at. Each folder is
// listed once, its entries' kinds taken from the listing.
CardComparison CompareCard(const CardContents& contents, const QString& cardRoot,
                           const FileSystem& fs);

} // namespace kr471
