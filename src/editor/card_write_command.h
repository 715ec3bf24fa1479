#pragma once

class QWidget;

namespace kr471 {

class CardDrives;
class Document;
class FileSystem;
class Prompter;

// The Card Write of the project editor and of the File menu: "Write setting file at drive:"
// with the card's mount point, then on OK the card write as a job with its done message, its
// progress window over window, and the missing-file list. Returns when the write has ended;
// while it runs no other input is taken. True when the write ran to its end.
bool RunCardWrite(Document& doc, CardDrives& cards, FileSystem& fs, Prompter& prompter,
                  QWidget* window);

} // namespace kr471
