#include "sentence/dlg_err_log.h"

#include "ui_dlg_err_log.h"

namespace kr471 {

QString MissingCountText(int count) {
    // The count is a 16-bit number.
    return QStringLiteral(" Not find file count: ") + u' ' + QString::number(qint16(count));
}

dlgErrLog::dlgErrLog(const QStringList& missing, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::dlgErrLog>()) {
    ui->setupUi(this);
    ui->lblErr->setText(MissingCountText(int(missing.size())));
    ui->listErr->addItems(missing);
    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
    // Room for a dozen names of twelve characters without scrolling.
    const QFontMetrics fm(font());
    resize(fm.horizontalAdvance(QStringLiteral(" Not find file count:  00000")) + 60,
           fm.height() * 16 + 80);
}

dlgErrLog::~dlgErrLog() = default;

void dlgErrLog::done(int result) {
    ui->listErr->clear();
    QDialog::done(result);
}

} // namespace kr471
