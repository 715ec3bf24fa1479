#pragma once

#include <QObject>
#include <QTimer>

class QLabel;
class QStatusBar;

namespace kr471 {

// The CAPS, NUM and INS panels of the status bar. On X11 the Caps Lock and Num Lock states are
// the keyboard's indicators, read at start, after each lock key and once a second; elsewhere the
// panels follow the lock keys pressed while the application has the keyboard. INS follows
// the Insert key, which Linux keeps no state for, from off at start.
class KeyStatePanels : public QObject {
    Q_OBJECT
public:
    explicit KeyStatePanels(QStatusBar* bar);

    bool CapsOn() const { return caps_; }
    bool NumOn() const { return num_; }
    bool InsertOn() const { return insert_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadIndicators();
    void Show();

    QLabel* caps_label_;
    QLabel* num_label_;
    QLabel* ins_label_;
    QTimer poll_;
    bool caps_ = false;
    bool num_ = false;
    bool insert_ = false;
};

} // namespace kr471
