/*
 * Drives the real print dialog through its widgets and compares what reaches a recording printer,
 * a scripted prompter or a PDF file read back from disk. Open() builds a document and a dialog
 * over the fixture's shared helpers; a test then clicks and types, and reads the records as soon
 * as click() returns. Answers for file dialogs and modal windows have to be set before the click
 * that needs them. init() gives each test fresh printer records, and cleanup() destroys the dialog
 * and checks that no scripted file answer is left over. One test leaves the dialog out and calls
 * CupsPrinters directly.
 */
#include "helpers/scripted_file_dialogs.h"
#include "helpers/scripted_modals.h"
#include "helpers/scripted_prompter.h"
#include "pdf_words.h"
#include "platform/linux_file_system.h"
#include "print/ui/frm_print_page.h"
#include "print/ui/preview_window.h"
#include "print/ui/printers.h"
#include "print_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace kr471;
using namespace kr471::test;

namespace {

// Two installed printers; what is printed on them is recorded instead.
class FakePrinters : public Printers {
public:
    QStringList Names() const override { return {"Office", "Laser"}; }
    QString DefaultName() const override { return "Laser"; }
    // An accepted setup turns the sheet to landscape, so a test can tell from the orientation
    // whether the settings reached the printout. A cancelled one leaves the printer untouched.
    bool ShowSetup(QWidget*, const QString& name, QPrinter& printer) override {
        SetupShownFor = name;
        if (SetupAnswer) {
            printer.setPageOrientation(QPageLayout::Landscape);
            if (SetupMarginMm > 0)
                printer.setPageMargins(
                    QMarginsF(SetupMarginMm, SetupMarginMm, SetupMarginMm, SetupMarginMm),
                    QPageLayout::Millimeter);
        }
        return SetupAnswer;
    }
    void MakeUserDefault(const QString& name) override { MadeDefault.append(name); }
    // Runs on the thread the dialog prints from, while the tests read the records without a lock.
    // That works only because the dialog lets click() return after this call has ended.
    bool Print(const QString& name, QPrinter& printer, const Document&, Prompter&,
               const Printout& printout) override {
        PrintedOn = name;
        PrintedOnWindowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        PrintedOrientation = printer.pageLayout().orientation();
        PrintedName = printout.Name;
        // Appended even when PrintWorks is false, so a failed attempt still counts as one call,
        // and a second print would show as a second entry.
        Printed.append(printout.Pages);
        return PrintWorks;
    }

    bool SetupAnswer = true;
    double SetupMarginMm = 0; // 0: the printer's own margins stay
    bool PrintWorks = true;
    QString SetupShownFor;
    QString PrintedOn;
    QString PrintedName;
    // Starts as true so that the check for another thread cannot pass when nothing was printed.
    bool PrintedOnWindowThread = true;
    QPageLayout::Orientation PrintedOrientation = QPageLayout::Portrait;
    // A list, not the last name alone: it also shows that a default was not set again.
    QStringList MadeDefault;
    QList<QList<PageJob>> Printed;
};

using Page = PageJob::Page;

} // namespace

// The print dialog: the pages of each kind, the page boxes and their scroll bars, the range
// checks, the printer list with its PDF entry, and Print.
class TestPrintDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loads_data();
    void loads();
    void scrollBarsRunUpwards();
    void typedPages_data();
    void typedPages();
    void enterChecksAtOnce();
    void rangeAfterItsEnd_data();
    void rangeAfterItsEnd();
    void pagesOfTheRange_data();
    void pagesOfTheRange();
    void fileInformationIgnoresTheOptions();
    void oneProgram();
    void emptyPageBoxPrintsTheBarsPage();
    void failedPrintKeepsTheDialog();
    void pdfEntry();
    void printSettingMakesTheUsersDefault();
    void settingsStayWithTheirPrinter_data();
    void settingsStayWithTheirPrinter();
    void gonePrinterShowsTheError();
    void printerKeptForTheNextDialog_data();
    void printerKeptForTheNextDialog();
    void printoutNamedAfterProjectAndKind_data();
    void printoutNamedAfterProjectAndKind();
    void pdfEntryFollowsPrintSetting_data();
    void pdfEntryFollowsPrintSetting();
    void allProgramsPrintPortrait();
    void previewPrintsOnTheChosenPrinter();

private:
    frmPrintPage* Open(PrintKind kind, bool slots512, int programIndex = 0);
    // Finds a widget by its object name. A name changed in the dialog still compiles here and
    // shows only when the test runs.
    template <typename T> T* Child(const char* name) {
        T* w = dialog_->findChild<T*>(QLatin1String(name));
        if (!w)
            QTest::qFail(name, __FILE__, __LINE__);
        return w;
    }
    void Type(const char* box, const QString& text);
    void SetRange(int first, int last);

    // Members are destroyed in reverse order: dialog_ goes before the document and helpers it was
    // built from, and the folder goes last. Keep dialog_ at the end.
    QTemporaryDir dir_;
    ScriptedPrompter prompter_;
    ScriptedFileDialogs dialogs_;
    FakePrinters printers_;
    LinuxFileSystem fs_;
    std::unique_ptr<Document> doc_;
    std::unique_ptr<frmPrintPage> dialog_;
};

// Qt Test calls this before each test function and again before each data row.
void TestPrintDialog::init() {
    prompter_.Clear();
    // Replaces every record and answer at once. A test must start on the default printer again:
    // allProgramsPrintPortrait expects Laser although the test before it ended on the PDF entry.
    printers_ = FakePrinters();
}

// The dialog goes first, while everything it was built from still exists. An answer left pending
// means that an expected file dialog never opened.
void TestPrintDialog::cleanup() {
    dialog_.reset();
    QCOMPARE(dialogs_.PendingAnswers(), 0);
}

// Builds a new document each time, so changes to the setting do not carry over, while printers_
// and the other helpers stay the same objects. A test may call it twice to open a second dialog;
// programIndex counts from 0.
frmPrintPage* TestPrintDialog::Open(PrintKind kind, bool slots512, int programIndex) {
    doc_ = PrintDocument(dir_.path(), slots512);
    // The folder ends with a slash; pdfEntry() expects the suggested file name directly in it.
    doc_->SettingFileFolder = dir_.path() + '/';
    dialog_ = std::make_unique<frmPrintPage>(
        PrintServices{*doc_, prompter_, dialogs_, printers_, fs_}, kind, programIndex);
    dialog_->show();
    // Focus changes are delivered only in an active window, and Type() relies on them to end the
    // editing of a box. Hence the wait before any test goes on.
    QApplication::setActiveWindow(dialog_.get());
    if (!QTest::qWaitForWindowActive(dialog_.get()))
        QTest::qFail("the dialog did not become active", __FILE__, __LINE__);
    return dialog_.get();
}

// Types into a box and leaves it.
void TestPrintDialog::Type(const char* box, const QString& text) {
    // setText() is a change by the program and does not end the editing; moving the focus away
    // does. cmdCancel only receives the focus here, it is not clicked.
    auto* edit = Child<QLineEdit>(box);
    edit->setFocus();
    edit->setText(text);
    Child<QPushButton>("cmdCancel")->setFocus();
}

// The range option comes first: both boxes are disabled until it is chosen, and a disabled box
// cannot take the focus that Type() gives it.
void TestPrintDialog::SetRange(int first, int last) {
    Child<QRadioButton>("optAll_2")->click();
    Type("txtStart", QString::number(first));
    Type("txtEnd", QString::number(last));
}

// The kind is held as a number and cast back to PrintKind by the test. The column last is both the
// sheet count in the label and the top of the scroll bars; choice tells whether single pages and
// ranges can be chosen.
void TestPrintDialog::loads_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("slots512");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("choice");
    QTest::newRow("all setting data, 128 slots") << 0 << false << 66 << true;
    // 64 program pages, one information page and two sentence pages make 67.
    QTest::newRow("all setting data, 512 slots") << 0 << true << 67 << true;
    QTest::newRow("file information, 128 slots") << 1 << false << 2 << false;
    QTest::newRow("file information, 512 slots") << 1 << true << 3 << false;
    QTest::newRow("all programs") << 2 << true << 64 << true;
    QTest::newRow("one program") << 4 << true << 1 << false;
}

void TestPrintDialog::loads() {
    QFETCH(int, kind);
    QFETCH(bool, slots512);
    QFETCH(int, last);
    QFETCH(bool, choice);
    Open(PrintKind(kind), slots512);
    QCOMPARE(dialog_->windowTitle(), QString("Print Setting"));
    QCOMPARE(Child<QLabel>("lblSheet")->text(), "Number of Sheet :" + QString::number(last));
    QCOMPARE(Child<QLabel>("lblSiz")->text(), QString("Sheet size: A4"));
    QVERIFY(Child<QRadioButton>("optAll_0")->isChecked());
    QCOMPARE(Child<QRadioButton>("optAll_1")->isEnabled(), choice);
    QCOMPARE(Child<QRadioButton>("optAll_2")->isEnabled(), choice);
    // The bars run backwards: the page is last + 1 - value, so a bar at its maximum stands on page
    // 1. With 67 pages, 67 + 1 - 67 = 1.
    for (const char* name : {"vsPage", "vsStart", "vsEnd"}) {
        auto* bar = Child<QScrollBar>(name);
        QCOMPARE(bar->maximum(), last);
        QCOMPARE(bar->value(), last);
        QVERIFY(!bar->isEnabled());
    }
    // Disabled boxes are empty; their bars stand on page 1.
    for (const char* name : {"txtPage", "txtStart", "txtEnd"}) {
        QCOMPARE(Child<QLineEdit>(name)->text(), QString());
        QVERIFY(!Child<QLineEdit>(name)->isEnabled());
    }
    // Two printers and the PDF entry, which comes after them at index 2. Laser is the second name,
    // so a dialog that simply took the first entry would fail here.
    auto* printers = Child<QComboBox>("cmbPrinter");
    QCOMPARE(printers->count(), 3);
    QCOMPARE(printers->itemText(2), QString("PDF file"));
    QCOMPARE(printers->currentText(), QString("Laser"));
    QCOMPARE(dialog_->SelectedPrinter(), QString("Laser"));
}

// Each option enables only its own boxes and bars: a single page for optAll_1, start and end for
// optAll_2.
void TestPrintDialog::scrollBarsRunUpwards() {
    Open(PrintKind::AllPrograms, true);
    Child<QRadioButton>("optAll_1")->click();
    QVERIFY(Child<QLineEdit>("txtPage")->isEnabled());
    QVERIFY(!Child<QLineEdit>("txtStart")->isEnabled());
    auto* bar = Child<QScrollBar>("vsPage");
    // One step takes the value from 64 to 63, and 64 + 1 - 63 is page 2. The bar's minimum of 1
    // gives page 64 in the same way.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub); // the up arrow
    QCOMPARE(Child<QLineEdit>("txtPage")->text(), QString("2"));
    bar->setValue(bar->minimum());
    QCOMPARE(Child<QLineEdit>("txtPage")->text(), QString("64"));
    Child<QRadioButton>("optAll_2")->click();
    QVERIFY(!Child<QLineEdit>("txtPage")->isEnabled());
    QVERIFY(Child<QScrollBar>("vsEnd")->isEnabled());
}

// The position is 64 + 1 - page: 12 gives 53, and 64 gives 1. Whatever is not a page from 1 to 64
// becomes the last page, 0 included. Only an empty box is left as it is, with its bar still at 64,
// which is page 1.
void TestPrintDialog::typedPages_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("position");
    QTest::newRow("in range") << "12"
                              << "12" << 53;
    QTest::newRow("99 leaves 64") << "99"
                                  << "64" << 1;
    QTest::newRow("0 shows the last page") << "0"
                                           << "64" << 1;
    QTest::newRow("letters show the last page") << "x1"
                                                << "64" << 1;
    QTest::newRow("empty stays empty") << ""
                                       << "" << 64;
}

// The correction is silent: the text and the bar change together, and the prompter must have
// nothing to show.
void TestPrintDialog::typedPages() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, position);
    Open(PrintKind::AllPrograms, false);
    Child<QRadioButton>("optAll_1")->click();
    Type("txtPage", typed);
    QCOMPARE(Child<QLineEdit>("txtPage")->text(), shown);
    QCOMPARE(Child<QScrollBar>("vsPage")->value(), position);
    QVERIFY(prompter_.Texts().isEmpty());
}

void TestPrintDialog::enterChecksAtOnce() {
    Open(PrintKind::AllSettingData, true);
    Child<QRadioButton>("optAll_2")->click();
    auto* end = Child<QLineEdit>("txtEnd");
    end->setFocus();
    end->setText(QStringLiteral("70"));
    // A QDialog presses its default button when Return comes through from a line edit, so the
    // dialog has to keep this key for the check. 70 becomes 67, the last page, and the bar goes to
    // 67 + 1 - 67 = 1.
    QTest::keyClick(end, Qt::Key_Return);
    QCOMPARE(end->text(), QString("67"));
    QCOMPARE(Child<QScrollBar>("vsEnd")->value(), 1);
    QVERIFY(printers_.Printed.isEmpty()); // Enter checks the box; it does not print
}

// Both kinds refuse the range; they differ only in whether the user is told.
void TestPrintDialog::rangeAfterItsEnd_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("all programs tells") << 2 << QStringList{"D_PAGESET_ERROR"};
    QTest::newRow("all setting data is silent") << 0 << QStringList{};
}

void TestPrintDialog::rangeAfterItsEnd() {
    QFETCH(int, kind);
    QFETCH(QStringList, messages);
    Open(PrintKind(kind), true);
    // 10 and 3 are both valid pages, so neither box corrects them and only their order is wrong.
    // The dialog stays open for another try.
    SetRange(10, 3);
    Child<QPushButton>("cmdPrint")->click();
    QCOMPARE(prompter_.Texts(), messages);
    QVERIFY(printers_.Printed.isEmpty());
    QVERIFY(dialog_->isVisible());
}

// Pages count from 1, program indexes from 0: page 63 is program 62. After the 64 programs come
// the information on page 65 and the sentences on pages 66 and 67, whose second number is the
// first slot, 0 or 256.
void TestPrintDialog::pagesOfTheRange_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QList<PageJob>>("pages");
    QTest::newRow("65 the information") << 65 << 65 << QList<PageJob>{{Page::Info, 0}};
    QTest::newRow("66 to 67 both sentence pages")
        << 66 << 67 << QList<PageJob>{{Page::Sentence, 0}, {Page::Sentence, 256}};
    QTest::newRow("67 the second") << 67 << 67 << QList<PageJob>{{Page::Sentence, 256}};
    QTest::newRow("63 to 65") << 63 << 65
                              << QList<PageJob>{
                                     {Page::Program, 62}, {Page::Program, 63}, {Page::Info, 0}};
}

void TestPrintDialog::pagesOfTheRange() {
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QList<PageJob>, pages);
    Open(PrintKind::AllSettingData, true);
    SetRange(first, last);
    Child<QPushButton>("cmdPrint")->click();
    // Comparing the whole record also proves that the range went out as a single print call, not
    // one call per page.
    QCOMPARE(printers_.Printed, QList<QList<PageJob>>{pages});
    QCOMPARE(printers_.PrintedOn, QString("Laser"));
    // A printer queue may be slow: the window's thread does not wait on it.
    QVERIFY(!printers_.PrintedOnWindowThread);
    QVERIFY(!dialog_->isVisible()); // a printout unloads the dialog
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
}

// setChecked() and setText() work on disabled widgets, where click() would do nothing. If the
// dialog trusted these widgets, only one page would be printed.
void TestPrintDialog::fileInformationIgnoresTheOptions() {
    Open(PrintKind::FileInformation, false);
    // Even chosen by the program, the disabled page choice changes nothing.
    Child<QRadioButton>("optAll_1")->setChecked(true);
    Child<QLineEdit>("txtPage")->setText(QStringLiteral("2"));
    Child<QPushButton>("cmdPrint")->click();
    QCOMPARE(
        printers_.Printed,
        (QList<QList<PageJob>>{{{Page::Info, 0}, {Page::Sentence, 0}, {Page::Sentence, 256}}}));
}

// Index 41 is the program printed as P042. The dialog is only hidden after printing, so the test
// can still ask it for its index.
void TestPrintDialog::oneProgram() {
    Open(PrintKind::OneProgram, false, 41);
    QCOMPARE(dialog_->ProgramIndex(), 41);
    Child<QPushButton>("cmdPrint")->click();
    QCOMPARE(printers_.Printed, (QList<QList<PageJob>>{{{Page::Program, 41}}}));
    QCOMPARE(dialog_->ProgramIndex(), 0); // forgotten as the dialog unloads
}

// An emptied page box is no page number: Print takes the page its scroll bar shows.
void TestPrintDialog::emptyPageBoxPrintsTheBarsPage() {
    Open(PrintKind::AllPrograms, false);
    Child<QRadioButton>("optAll_1")->click();
    Child<QScrollBar>("vsPage")->setValue(60); // page 5
    // Cleared after the bar has moved, as moving the bar writes its page into the box. The value
    // 60 is page 64 + 1 - 60 = 5, which is program index 4.
    Child<QLineEdit>("txtPage")->clear();
    Child<QPushButton>("cmdPrint")->click();
    QCOMPARE(printers_.Printed, (QList<QList<PageJob>>{{{Page::Program, 4}}}));
}

// A print that returns false was tried exactly once, and the dialog stays open so that the user
// can choose again.
void TestPrintDialog::failedPrintKeepsTheDialog() {
    Open(PrintKind::OneProgram, false);
    printers_.PrintWorks = false;
    Child<QPushButton>("cmdPrint")->click();
    QCOMPARE(printers_.Printed.size(), 1);
    QVERIFY(dialog_->isVisible());
}

void TestPrintDialog::pdfEntry() {
    Open(PrintKind::FileInformation, true);
    auto* list = Child<QComboBox>("cmbPrinter");
    // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the user.
    // The test sends it itself, after the index is set, wherever it picks a printer.
    list->setCurrentIndex(2);
    emit list->activated(2);
    const QString pdf = dir_.filePath(QStringLiteral("chosen"));
    dialogs_.NextFileName(pdf); // no extension typed: ".pdf" is added
    Child<QPushButton>("cmdPrint")->click();
    QVERIFY(printers_.Printed.isEmpty());
    QCOMPARE(dialogs_.All().size(), 1);
    QVERIFY(dialogs_.All()[0].Save);
    // The suggested name is the project's name with ".pdf", in the setting file's folder.
    QCOMPARE(dialogs_.All()[0].Folder, dir_.filePath(QStringLiteral("Station.pdf")));
    const PdfText text = ReadPdfText(pdf + QStringLiteral(".pdf"));
    // The information page and two sentence pages. Page index 2 is the third page; it starts at
    // slot index 256, which is printed as A257.
    QCOMPARE(text.Pages, 3);
    QVERIFY(text.Has(2, QStringLiteral("A257-A264")));
    QVERIFY(!dialog_->isVisible());
}

// The cancelled setup comes before the accepted one, so an entry in MadeDefault can only come from
// the accepted one. The last step accepts a setup for the PDF entry and must leave the list at one
// name.
void TestPrintDialog::printSettingMakesTheUsersDefault() {
    Open(PrintKind::OneProgram, false);
    auto* list = Child<QComboBox>("cmbPrinter");
    list->setCurrentIndex(0);
    emit list->activated(0);
    printers_.SetupAnswer = false;
    Child<QPushButton>("cmdProp")->click();
    QCOMPARE(printers_.SetupShownFor, QString("Office"));
    QVERIFY(printers_.MadeDefault.isEmpty()); // cancelled: nothing changes
    printers_.SetupAnswer = true;
    Child<QPushButton>("cmdProp")->click();
    QCOMPARE(printers_.MadeDefault, QStringList{"Office"});
    list->setCurrentIndex(2);
    emit list->activated(2);
    Child<QPushButton>("cmdProp")->click();
    QCOMPARE(printers_.MadeDefault, QStringList{"Office"}); // a PDF file is no printer
}

// What Print Setting changed holds for the printout on that printer; choosing another printer
// puts the first one's settings back before the switch.
void TestPrintDialog::settingsStayWithTheirPrinter_data() {
    QTest::addColumn<bool>("switchPrinter");
    QTest::addColumn<int>("orientation");
    QTest::newRow("same printer") << false << int(QPageLayout::Landscape);
    QTest::newRow("another printer") << true << int(QPageLayout::Portrait);
}

// The setup is accepted on Laser, the default, and makes it landscape. Printing there keeps that;
// after the switch, Office must print in portrait, so the settings did not move along with the
// choice.
void TestPrintDialog::settingsStayWithTheirPrinter() {
    QFETCH(bool, switchPrinter);
    QFETCH(int, orientation);
    Open(PrintKind::OneProgram, false);
    Child<QPushButton>("cmdProp")->click();
    if (switchPrinter) {
        auto* list = Child<QComboBox>("cmbPrinter");
        list->setCurrentIndex(0);
        emit list->activated(0);
    }
    Child<QPushButton>("cmdPrint")->click();
    QCOMPARE(printers_.PrintedOn, QString(switchPrinter ? "Office" : "Laser"));
    QCOMPARE(int(printers_.PrintedOrientation), orientation);
}

// A printer that has gone since the dialog listed it prints nowhere else.
void TestPrintDialog::gonePrinterShowsTheError() {
    auto doc = PrintDocument(dir_.path(), false);
    prompter_.Clear();
    // The real class instead of the fake one, as the error message is its own work. No dialog is
    // opened, and the printout is put together by hand.
    CupsPrinters printers;
    QPrinter printer(QPrinter::HighResolution);
    QVERIFY(!printers.Print(QStringLiteral("no printer of this name"), printer, *doc, prompter_,
                            {PrintKind::OneProgram, {{PageJob::Page::Program, 0}}, "x"}));
    QCOMPARE(prompter_.Texts(), QStringList{"Print error! Can not print out."});
    prompter_.Clear();
}

// The printer the dialog was left on is where the next one opens while the program runs, PDF
// entry included; the default is only the first dialog's.
void TestPrintDialog::printerKeptForTheNextDialog_data() {
    // The entry is an index into the printer list. Laser, at index 1, has no row: it is the
    // default, so a dialog that forgot the choice would show it as well.
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("setting");
    QTest::addColumn<QString>("next");
    QTest::newRow("Office after Print Setting") << 0 << true << "Office";
    QTest::newRow("Office, only chosen") << 0 << false << "Office";
    QTest::newRow("PDF file") << 2 << false << "PDF file";
}

void TestPrintDialog::printerKeptForTheNextDialog() {
    QFETCH(int, entry);
    QFETCH(bool, setting);
    QFETCH(QString, next);
    Open(PrintKind::OneProgram, false);
    auto* list = Child<QComboBox>("cmbPrinter");
    list->setCurrentIndex(entry);
    emit list->activated(entry);
    if (setting)
        Child<QPushButton>("cmdProp")->click();
    // Left by Cancel, so the choice has to be kept even when nothing was printed.
    Child<QPushButton>("cmdCancel")->click();
    QVERIFY(!dialog_->isVisible());
    // Open() builds the new dialog before the old one is destroyed, so the choice must be stored
    // by now and cannot wait for the old dialog's destructor. The other kind shows that it holds
    // across kinds.
    Open(PrintKind::AllSettingData, false);
    QCOMPARE(Child<QComboBox>("cmbPrinter")->currentText(), next);
    QCOMPARE(dialog_->SelectedPrinter(), next);
}

// The name is the project, a dash and the kind; for one program, its number from 1 in three
// digits, so index 41 gives P042. An empty project name is replaced by "New File".
void TestPrintDialog::printoutNamedAfterProjectAndKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("name");
    QTest::newRow("all setting data") << 0 << "Station"
                                      << "Station - All setting data";
    QTest::newRow("file information") << 1 << "Station"
                                      << "Station - File information";
    QTest::newRow("all programs") << 2 << "Station"
                                  << "Station - All programs";
    QTest::newRow("one program") << 4 << "Station"
                                 << "Station - Program P042";
    QTest::newRow("no project name") << 4 << ""
                                     << "New File - Program P042";
}

void TestPrintDialog::printoutNamedAfterProjectAndKind() {
    QFETCH(int, kind);
    QFETCH(QString, project);
    QFETCH(QString, name);
    Open(PrintKind(kind), false, 41);
    // Set after the dialog was opened: the name has to be read from the document when printing,
    // not copied at the start.
    doc_->CurrentSetting.Project.Name = project;
    Child<QPushButton>("cmdPrint")->click();
    QCOMPARE(printers_.PrintedName, name);
}

// The PDF entry prints on the sheet Print Setting chose for it (orientation, margins), and
// Preview shows that very sheet; all programs stay portrait.
void TestPrintDialog::pdfEntryFollowsPrintSetting_data() {
    // Both rows accept the same landscape setup with the same margins. All programs must drop the
    // orientation but still keep the margins.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("one program") << 4 << true;
    QTest::newRow("all programs") << 2 << false;
}

void TestPrintDialog::pdfEntryFollowsPrintSetting() {
    QFETCH(int, kind);
    QFETCH(bool, landscape);
    Open(PrintKind(kind), false);
    auto* list = Child<QComboBox>("cmbPrinter");
    list->setCurrentIndex(2);
    emit list->activated(2);
    printers_.SetupMarginMm = 3.53;
    Child<QPushButton>("cmdProp")->click();

    QPageLayout previewed;
    // Arranged before the click, because the preview holds up cmdPreview until it is closed. The
    // callback copies the page layout while the window exists, then rejects it, which must leave
    // the print dialog open.
    WhenShown<PreviewWindow>([&](PreviewWindow* preview) {
        previewed = preview->Sheet().pageLayout();
        preview->reject();
    });
    Child<QPushButton>("cmdPreview")->click();
    QVERIFY(dialog_->isVisible());

    const QString pdf = dir_.filePath(QStringLiteral("set.pdf"));
    dialogs_.NextFileName(pdf);
    Child<QPushButton>("cmdPrint")->click();
    const PdfText text = ReadPdfText(pdf);
    // The orientation is read from the written file itself, as the size of its first page; the
    // preview's sheet is then held against the same expectation.
    QCOMPARE(text.Width > text.Height, landscape);
    QCOMPARE(previewed.orientation(), landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The left margin stands for all four, which the fake setup sets alike. It also moves the
    // text: 3.53 + 68 puts P001 at 71.53 mm from the sheet's edge.
    QCOMPARE(previewed.margins(QPageLayout::Millimeter).left(), 3.53);
    // The value column at 68 mm from the printable area's edge, 3.53 mm in.
    QVERIFY(qAbs(text.Find(0, QStringLiteral("P001")).Left - (3.53 + 68)) < 0.3);
}

void TestPrintDialog::allProgramsPrintPortrait() {
    Open(PrintKind::AllPrograms, false);
    Child<QPushButton>("cmdProp")->click(); // landscape chosen
    Child<QPushButton>("cmdPrint")->click();
    // Checked first, since Portrait is also the record's starting value: the orientation means
    // something only once a print has arrived.
    QCOMPARE(printers_.PrintedOn, QString("Laser"));
    QCOMPARE(printers_.PrintedOrientation, QPageLayout::Portrait);
}

// Preview's Print prints where Print does, with the same settings: no second choice of printer.
void TestPrintDialog::previewPrintsOnTheChosenPrinter() {
    Open(PrintKind::OneProgram, false, 3);
    auto* list = Child<QComboBox>("cmbPrinter");
    list->setCurrentIndex(0);
    emit list->activated(0);
    Child<QPushButton>("cmdProp")->click(); // landscape on Office
    // Triggers the preview's own print action instead of closing the window. The printout must
    // then arrive as if cmdPrint had been clicked: on Office, in landscape, with program index 3,
    // and with the print dialog closed.
    WhenShown<PreviewWindow>([](PreviewWindow* preview) {
        QAction* print = preview->findChild<QAction*>(QStringLiteral("actPrint"));
        QVERIFY(print);
        print->trigger();
    });
    Child<QPushButton>("cmdPreview")->click();
    QCOMPARE(printers_.PrintedOn, QString("Office"));
    QCOMPARE(printers_.PrintedOrientation, QPageLayout::Landscape);
    QCOMPARE(printers_.Printed, (QList<QList<PageJob>>{{{Page::Program, 3}}}));
    QVERIFY(!dialog_->isVisible());
}

// Widgets need a QApplication, which the guiless variant of this macro does not create.
QTEST_MAIN(TestPrintDialog)
#include "tst_print_dialog.moc"
