#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmAbout;
}

namespace kr471 {

// The name and version of the application.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    ~frmAbout() override;

signals:
    // The link to the user guide was followed.
    void GuideWanted();

private:
    std::unique_ptr<Ui::frmAbout> ui;
};

} // namespace kr471
