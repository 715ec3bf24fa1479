#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kr471 {

class Document;
class FileSystem;

// What a card write takes from the document. Read on the window's thread, so that work off it
// reads nothing the window may change meanwhile.
struct CardSource {
    QByteArray Records; // KR471.CSV
    QString Tone;       // the program folder's test tone; "" when surveillance is off
    QString Project;    // where the sentence files are
    QStringList Names;  // by slot, of the slots the card has
};
// projectFolder: where the sentence files are; "" for the document's project folder.
CardSource SourceOfCardWrite(const Document& doc, const QString& projectFolder = {});

// What a card write will copy, found before it starts so that the progress can count it and
// the free-space check add it up.
struct CardPlan {
    qint64 ToneSize = 0;
    bool Tone = false;
    QStringList Sources; // by slot; "" for a slot that is not copied
    QList<qint64> Sizes; // by slot, of the sources
    QStringList Missing; // the names of used slots without a file in the project folder
    qint64 Total = 0;    // bytes of the sentence files, once per slot
    QString Error;       // the project folder could not be read: said at the sentence step
};
CardPlan PlanCardWrite(const CardSource& source, const FileSystem& fs);

// Whether the unit plays a sound file, judged by its first frame header as the card write
// judges it before each copy.
struct SoundJudgement {
    bool Plays = false;
    QString Refusal; // why the unit would not play it; "" when it plays or could not be read
    QString Error;   // the file could not be read, in the system's words
};
SoundJudgement JudgeCardSound(const FileSystem& fs, const QString& source, const QString& name);

// One file a card holds once a write has run to its end on a card with room.
struct CardFile {
    QString Path;     // from the card's root: "KR471.CSV", "CONTENTS/NAME.MP2"
    QString Source;   // the file on the PC, or "" when Bytes is the content
    QByteArray Bytes; // the setting file's records
};

// A file of the table the write passes over as one the unit does not play.
struct RefusedFile {
    QString Name;
    QString Reason;
};

// Everything such a write leaves on a fresh card, in the order it writes them.
struct CardContents {
    QList<CardFile> Files;
    QList<RefusedFile> Refused;
    QStringList Missing; // named by the table, not in the project folder
    QString Error;       // a source could not be read: no write of this project runs to its end
};
CardContents ContentsOfCardWrite(const CardSource& source, const FileSystem& fs);

} // namespace kr471
