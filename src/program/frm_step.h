#pragma once

#include "data/setting_data.h"
#include "data/step_codes.h"

#include <QMdiSubWindow>
#include <array>

class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;

namespace kr471 {

class CheckLineEdit;
class Document;
class Prompter;

// The step editor of one program window: 128 step boxes in 16 columns of 8, eight columns in
// view, with Delete, Insert and Move forward to rearrange the list.
class frmStep : public QMdiSubWindow {
    Q_OBJECT
public:
    frmStep(Document& doc, Prompter& prompter, QWidget* parent = nullptr);

    // Loads program `programNo` afresh from the working copy. methodName is the owning window's
    // method, shown in the caption.
    void Load(int programNo, const QString& methodName);
    // Closes without the question (the owner has already dealt with the edits).
    void CloseWithoutAsking();

    QString ProgramNo;
    int CurrentStep = 0;

    QFrame* fraStep;
    std::array<CheckLineEdit*, StepCount> txtStpIdx;
    std::array<QLabel*, StepCount> lblStpIdx;
    QScrollBar* hscStep;
    QPushButton* cmdStpDelte;
    QPushButton* cmdStpIns;
    QPushButton* cmdStpMov;
    QPushButton* cmdStpSave;
    QPushButton* cmdStepOk;
    QPushButton* cmdStpClose;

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

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int ProgramIndex() const;
    StepList ReadList() const;
    void WriteList(const StepList& list);
    void EnsureDefault(bool withMessage);
    void PlaceGrid(int firstColumn);
    void ShowColumnOf(int index);

    Document& doc_;
    Prompter& prompter_;
    QWidget* grid_;
    int columnWidth_ = 96;
    bool checking_ = false;
    bool loading_ = false;
    bool force_ = false;
};

} // namespace kr471
