#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

namespace Ui {
class CardTab;
}

namespace kr471 {

class Document;
class DriveList;
class FileSystem;
class Prompter;
class dlgPcCa;

// The "Card Edit" tab of the project editor. For now it holds the sentence data copy from the PC
// to the card: its Start button opens the sentence table editor.
class CardTab : public QWidget {
    Q_OBJECT
public:
    // editor: the project editor window, disabled while the sentence table editor is open.
    CardTab(Document& doc, Prompter& prompter, FileSystem& fs, QWidget* editor,
            QWidget* parent = nullptr);
    ~CardTab() override;

    // The volumes the folder picker offers; the machine's own unless a test hands in others.
    void SetDriveList(DriveList& drives) { drives_ = &drives; }
    // The open sentence table editor, or nullptr.
    dlgPcCa* SentenceDialog() const;
    // Closes the sentence table editor through its closing steps (the project closes).
    void CloseSentenceDialog();

private:
    void cmdTPcCa_Click();
    void cmdTCaFormat_Click();

    std::unique_ptr<Ui::CardTab> ui;
    Document& doc_;
    Prompter& prompter_;
    FileSystem& fs_;
    QWidget* editor_;
    std::unique_ptr<DriveList> ownDrives_;
    DriveList* drives_;
    QPointer<dlgPcCa> sentenceDialog_;
};

} // namespace kr471
