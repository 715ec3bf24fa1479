#pragma once

#include <QString>

namespace kr471 {

class PrintToolkit;

// The line at the foot of every sheet, below everything the page layout places: the printout's
// name (project and kind) at the left, "Page N of M" at the right, small, so that a sheet found
// on its own tells where it belongs.
class PageFooter {
public:
    PageFooter(QString name, int sheets) : name_(std::move(name)), sheets_(sheets) {}

    // Draws the footer of the next sheet on the page now open.
    void Draw(PrintToolkit& kit);

private:
    QString name_;
    int sheets_;
    int sheet_ = 0;
};

// "Page 3 of 67".
QString PageOfText(int sheet, int sheets);

} // namespace kr471
