#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class dlgErrLog;
}

namespace kr471 {

// The missing-file list: the applied names of the used slots whose file is not in the project
// folder, in slot order, and their count.
class dlgErrLog : public QDialog {
    Q_OBJECT
public:
    explicit dlgErrLog(const QStringList& missing, QWidget* parent = nullptr);
    ~dlgErrLog() override;

protected:
    void done(int result) override;

private:
    std::unique_ptr<Ui::dlgErrLog> ui;
};

// " Not find file count: " and, after one more blank, the count.
QString MissingCountText(int count);

} // namespace kr471
