#pragma once

#include "data/setting_data.h"
#include "data/step_codes.h"
#include "platform/ui/close_guard.h"
#include "program/opener.h"

#include <QMdiSubWindow>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace kr471 {

class BoxGrid;
class Document;
class LengthReader;
class SoundLengths;
struct ProgramSounds;
class Prompter;

// The step editor of one program window: 128 step boxes in 16 columns of 8, eight columns in
// view, with Delete, Insert and Move forward to rearrange the list.
class frmStep : public QMdiSubWindow {
    Q_OBJECT
public:
    frmStep(Document& doc, Prompter& prompter, QWidget* parent = nullptr);

    // Loads program `programNo` afresh from the working copy and shows the window. methodName is
    // the owning window's method, shown in the caption.
    void Open(int programNo, const QString& methodName);
    // Fits the window into the document area from where it stands (see FitIntoArea); called
    // once it has been placed.
    void FitIntoArea();
    // Closes without the question (the owner has already dealt with the edits).
    void CloseWithoutAsking();

    int ProgramNo() const { return programNo_; }
    int CurrentStep() const { return currentStep_; }

    // The steps as the boxes show them, a box being typed in read as its check would store it
    // (a box the check refuses keeps the stored step).
    std::array<QString, StepCount> StepsAsShown() const;
    // The line under the grid tells the sentence file and length of the step under the cursor;
    // sounds answers the program's sentence files as its window shows them.
    void UseLengths(std::shared_ptr<const SoundLengths> lengths,
                    std::function<ProgramSounds()> sounds);
    // Marks the box of the step that Listen plays; -1 for none.
    void MarkStep(int index);

signals:
    // A box's text changed: typed, or set by the list operations.
    void StepsEdited();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load(int programNo, const QString& methodName);
    void txtStpIdx_GotFocus(int index);
    void txtStpIdx_LostFocus(int index);
    void txtStpIdx_KeyEnter(int index);
    void hscStep_Change(int value);
    void cmdStpDelte_Click();
    void cmdStpIns_Click();
    void cmdStpMov_Click();
    void cmdStpSave_Click();
    void cmdStepOk_Click();
    void cmdStpClose_Click();

    int ProgramIndex() const;
    QLineEdit* Box(int index) const;
    StepList ReadList() const;
    void WriteList(const StepList& list);
    void EnsureDefault(bool withMessage);
    void FocusBox(int index);
    void ShowStepSound();

    Document& doc_;
    Prompter& prompter_;
    CloseGuard closeGuard_;
    Opener opener_;
    int programNo_ = 1;
    int currentStep_ = 0;
    bool checking_ = false;
    int marked_ = -1;
    LengthReader* reader_ = nullptr;
    std::function<ProgramSounds()> sounds_;
    QLabel* lblStepSound = nullptr;

    QFrame* fraStep;
    BoxGrid* txtStpIdx;
    QScrollBar* hscStep;
    QPushButton* cmdStpDelte;
    QPushButton* cmdStpIns;
    QPushButton* cmdStpMov;
    QPushButton* cmdStpSave;
    QPushButton* cmdStepOk;
    QPushButton* cmdStpClose;
};

} // namespace kr471
