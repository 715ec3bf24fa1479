/*
 * Fills the about box once, in the constructor, and passes a click on the guide link on as the
 * GuideWanted signal.
 */
#include "shell/frm_about.h"

#include "ui_frm_about.h"

#include "shell/resources.h"
#include "shell/version.h"

namespace kr471 {

frmAbout::frmAbout(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmAbout>()) {
    ui->setupUi(this);
    ui->picIcon->setPixmap(ApplicationIcon().pixmap(64, 64));
    ui->lblTitle->clear();
    ui->lblVersion->setText(QStringLiteral("KR471pcsoft Version ") +
                            QString::fromLatin1(AppVersion()));
    ui->lblDescription->setText(
        QStringLiteral("Setting software for the NORVEX KR-471 announcement unit."));
    // The guide is opened by the window that owns the prompter, which says where it cannot be.
    ui->lblGuide->setText(QStringLiteral("<a href=\"guide\">User guide</a> (F1)"));
    // The keyboard flag lets the link be focused and followed without a mouse.
    ui->lblGuide->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                          Qt::LinksAccessibleByKeyboard);
    connect(ui->lblGuide, &QLabel::linkActivated, this, &frmAbout::GuideWanted);
    connect(ui->cmdOK, &QPushButton::clicked, this, &frmAbout::accept);
    // The layout holds the dialog at its size hint, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Defined here because the header only declares Ui::frmAbout, and unique_ptr needs the complete
// type to delete it.
frmAbout::~frmAbout() = default;

} // namespace kr471
