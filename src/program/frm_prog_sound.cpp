/*
 * Shows how long a program lasts and plays it. Sounds() gathers the steps from the owner's
 * callback, the file names of the slots in WorkSetting and the folder of the files; Refresh gives
 * this to a LengthReader and cmdListen_Click to a ProgramListen. UseFiles makes both helpers, so
 * until then their pointers are null and the methods that use them test for that.
 */
#include "program/frm_prog_sound.h"

#include "audio/length_reader.h"
#include "audio/ui/program_listen.h"
#include "data/document.h"
#include "data/project_folder_path.h"
#include "platform/prompter.h"
#include "widgets/elided_label.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace kr471 {

namespace {

constexpr int LengthChannel = 0;

QString LengthLabel(const QString& text) {
    return QStringLiteral("Length: ") + text;
}

} // namespace

// steps is kept and called later by Sounds(), so whatever it captures must live as long as the
// bar.
ProgramSoundBar::ProgramSoundBar(Document& doc, Prompter& prompter, Steps steps, QWidget* parent)
    : QWidget(parent), doc_(doc), prompter_(prompter), steps_(std::move(steps)) {
    setObjectName(QStringLiteral("fraProgSound"));
    lblProgLength = new ElidedLabel(LengthLabel(QStringLiteral("…")), this);
    lblProgLength->setObjectName(QStringLiteral("lblProgLength"));
    cmdListen = new QPushButton(QStringLiteral("Listen"), this);
    cmdListen->setObjectName(QStringLiteral("cmdListen"));
    cmdListenStop = new QPushButton(QStringLiteral("Stop"), this);
    cmdListenStop->setObjectName(QStringLiteral("cmdListenStop"));
    cmdListenStop->setEnabled(false);
    lblListen = new ElidedLabel(this);
    lblListen->setObjectName(QStringLiteral("lblListen"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // One row, so that the window is no taller than it must be on a small or scaled screen;
    // the mark of the step that plays gets a row of its own only while there is one.
    layout->addWidget(lblProgLength, 0, 0);
    layout->addWidget(cmdListen, 0, 1);
    layout->addWidget(cmdListenStop, 0, 2);
    layout->addWidget(lblListen, 1, 0, 1, 3);
    layout->setColumnStretch(0, 1);
    lblListen->hide();

    connect(cmdListen, &QPushButton::clicked, this, &ProgramSoundBar::cmdListen_Click);
    connect(cmdListenStop, &QPushButton::clicked, this, &ProgramSoundBar::StopListening);
    // Shown from the start, so that the window is sized with it; it works once it has files.
    cmdListen->setEnabled(false);
}

ProgramSoundBar::~ProgramSoundBar() = default;

// The reader and the player share one SoundLengths and are children of the bar, which deletes
// them. Refresh comes last, as it needs reader_.
void ProgramSoundBar::UseFiles(const FileSystem& fs) {
    lengths_ = std::make_shared<SoundLengths>(fs);
    reader_ = new LengthReader(lengths_, this);
    listen_ = new ProgramListen(lengths_, this);
    connect(listen_, &ProgramListen::Marked, this, [this](int step, const QString& text) {
        lblListen->setText(text);
        lblListen->show();
        emit StepMarked(step);
    });
    connect(listen_, &ProgramListen::Ended, this, [this](const QString& error) {
        cmdListenStop->setEnabled(false);
        if (!error.isEmpty())
            prompter_.Message(error, PromptIcon::Information);
    });
    cmdListen->setEnabled(true);
    Refresh();
}

ProgramSounds ProgramSoundBar::Sounds() const {
    ProgramSounds sounds;
    sounds.Steps = steps_();
    const SettingData& data = doc_.WorkSetting;
    // Empty names are added too, so that a place in SlotNames is always the slot number.
    for (int slot = 0; slot < data.SlotCountUsed(); ++slot)
        sounds.SlotNames << data.Slots[std::size_t(slot)].FileName;
    sounds.Folders = QStringList{AppliedFilesFolder(doc_)};
    return sounds;
}

void ProgramSoundBar::Refresh() {
    if (!reader_)
        return;
    // The last length stays readable while the user types; the new one follows in moments.
    reader_->Ask<ProgramLength>(
        LengthChannel,
        [sounds = Sounds()](const SoundLengths& lengths) {
            // The lambda owns a copy of the sounds taken when the question was asked, so it works
            // without the document, which may be edited meanwhile.
            return LengthOfProgram(sounds, SentenceFileFinder(lengths.Files(), sounds.Folders),
                                   lengths);
        },
        [this](const ProgramLength& length) {
            lblProgLength->setText(LengthLabel(ProgramLengthText(length)));
        });
}

// Playing stops before the label is cleared, so that a mark made while stopping is wiped as well.
// The ellipsis stands until the answer to Refresh arrives.
void ProgramSoundBar::Reset() {
    StopListening();
    lblListen->clear();
    lblListen->hide();
    lblProgLength->setText(LengthLabel(QStringLiteral("…")));
    Refresh();
}

void ProgramSoundBar::cmdListen_Click() {
    if (!listen_)
        return;
    // An empty text means that playing has begun; otherwise it is the reason to show, and Stop is
    // left as it was.
    const QString refused = listen_->Play(Sounds());
    if (!refused.isEmpty()) {
        prompter_.Message(refused, PromptIcon::Information);
        return;
    }
    cmdListenStop->setEnabled(true);
}

// Reset calls this even before there are files, hence the test.
void ProgramSoundBar::StopListening() {
    if (listen_)
        listen_->Stop();
    cmdListenStop->setEnabled(false);
}

} // namespace kr471
