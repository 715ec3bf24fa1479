#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class frmSplash;
}

namespace kr471 {

// Shown while the application starts; a click on its title closes it, keys do nothing.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);
    ~frmSplash() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::frmSplash> ui;
};

} // namespace kr471
