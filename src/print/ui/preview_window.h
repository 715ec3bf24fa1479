#pragma once

#include <QDialog>
#include <functional>

class QPrinter;
class QPrintPreviewWidget;

namespace kr471 {

// The pages as they will print, on the sheet the print dialog has chosen. Its Print button
// closes it with Accepted: the print dialog then prints the same pages on its own printer with
// its own settings, so that Preview offers no second choice of printer.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    // draw paints the pages on the printer handed to it.
    PreviewWindow(QPrinter& sheet, std::function<void(QPrinter*)> draw, QWidget* parent);

    QPrintPreviewWidget* View() const { return view_; }
    const QPrinter& Sheet() const { return sheet_; }

private:
    QPrinter& sheet_;
    QPrintPreviewWidget* view_;
};

} // namespace kr471
