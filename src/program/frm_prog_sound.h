#pragma once

#include "audio/program_length.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace kr471 {

class Document;
class FileSystem;
class LengthReader;
class ProgramListen;
class Prompter;
class SoundOutput;

// The program window's length of its program and its Listen: the length follows the steps as
// the window shows them, and Listen plays them, unapplied edits included.
class ProgramSoundBar : public QWidget {
    Q_OBJECT
public:
    using Steps = std::function<std::array<QString, StepCount>()>;

    ProgramSoundBar(Document& doc, Prompter& prompter, Steps steps, QWidget* parent = nullptr);
    ~ProgramSoundBar() override;

    // Where the sentence files are read; until it is given, nothing is read and Listen is off.
    void UseFiles(const FileSystem& fs);
    const std::shared_ptr<const SoundLengths>& Lengths() const { return lengths_; }
    ProgramListen* Listen() const { return listen_; }

    // The steps or the table may have changed: the length is worked out again.
    void Refresh();
    // Another program is opened: nothing of the last one stays.
    void Reset();
    void StopListening();
    // The program's sounds as the window shows them.
    ProgramSounds Sounds() const;

signals:
    // The step now playing, -1 when none.
    void StepMarked(int step);

private:
    void cmdListen_Click();

    Document& doc_;
    Prompter& prompter_;
    Steps steps_;
    std::shared_ptr<const SoundLengths> lengths_;
    LengthReader* reader_ = nullptr;
    ProgramListen* listen_ = nullptr;
    QLabel* lblProgLength;
    QPushButton* cmdListen;
    QPushButton* cmdListenStop;
    QLabel* lblListen;
};

} // namespace kr471
