#pragma once

#include "card/card_format.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QButtonGroup;

namespace Ui {
class CardTab;
}

namespace kr471 {

class CardDrives;
class CardTimers;
class Document;
class FileSystem;
class FormatWays;
class Prompter;
class dlgCaPc;
class dlgPcCa;
struct EditorServices;

// The "Card Edit" tab of the project editor: the card size and name, the sentence data copies
// between the PC and the card, and the card format. Its timer keeps the card buttons enabled
// only while a usable card is selected.
class CardTab : public QWidget {
    Q_OBJECT
public:
    // editor: the project editor window, disabled while the sentence table editor is open.
    CardTab(const EditorServices& services, QWidget* editor, QWidget* parent = nullptr);
    ~CardTab() override;

    // The editor's Card Write button, which the card timer enables and disables with the others.
    void SetWriteButton(QAbstractButton* button) { writeButton_ = button; }
    // Shows the document: the card size from both copies, the card name; the card buttons
    // disabled until the timer finds a card; the timer started.
    void Load();
    // Card -> PC, Card Write and the format's Start.
    void EnableCardButtons(bool enabled);
    // The card format stops the timer while it runs.
    void StopCardTimer();
    void StartCardTimer();
    bool CardTimerRunning() const { return timCardC.isActive(); }

    // The open sentence table editor, or nullptr.
    dlgPcCa* SentenceDialog() const;
    // The open card-to-PC copy dialog, or nullptr.
    dlgCaPc* CardToPcDialog() const;
    // Closes the sentence table editor through its closing steps and the card-to-PC copy
    // dialog (the project closes).
    void CloseSentenceDialog();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdTPcCa_Click();
    void cmdTCaPc_Click();
    void optSize_Click(int index);
    void txtTCaName_Change();
    void timCardC_Timer();
    // Checks the option and runs its handling, as a click does.
    void SelectSize(int index);
    void cmdTCaFormat_Click();

    std::unique_ptr<Ui::CardTab> ui;
    Document& doc_;
    Prompter& prompter_;
    FileSystem& fs_;
    CardDrives& cards_;
    CardTimers& timers_;
    FormatWays& formatWays_;
    QWidget* editor_;
    QPointer<dlgPcCa> sentenceDialog_;
    QPointer<dlgCaPc> cardToPcDialog_;
    QButtonGroup* optSize = nullptr;
    QTimer timCardC;
    QPointer<QAbstractButton> writeButton_;
};

} // namespace kr471
