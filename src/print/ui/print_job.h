#pragma once

#include "platform/job.h"

#include <functional>

namespace kr471 {

// A printout as a job: the pages are drawn and handed to the printer, or written into the PDF
// file, off the window's thread, which a slow printer queue or disk would otherwise hold.
// (QPainter draws on a QPrinter or QPdfWriter from any thread.)
class PrintJob : public Job {
public:
    // work prints, telling the user through the prompter it is handed; true when it printed.
    PrintJob(QString title, std::function<bool(Prompter&)> work)
        : title_(std::move(title)), work_(std::move(work)) {}

    QString Title() const override { return title_; }
    void Run(JobProgress& progress, Prompter& prompter) override;
    bool Printed() const { return printed_; }

private:
    QString title_;
    std::function<bool(Prompter&)> work_;
    bool printed_ = false;
};

} // namespace kr471
