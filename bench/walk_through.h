#pragma once

// What the benchmarks that drive real windows share: a prompter that answers and prints, the
// lookup of a control by name, and the median of the timed rounds.
#include "platform/prompter.h"

#include <QString>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kr471::bench {

// Answers Yes to a Yes/No question and OK to every other, and prints what was shown, so that a
// walk-through shows its messages.
class PrintingPrompter : public Prompter {
public:
    void Message(const QString& text, PromptIcon) override {
        std::printf("message: %s\n", qPrintable(text));
        ++Shown;
    }
    PromptAnswer Ask(PromptId, const QString& text, PromptButtons buttons, PromptIcon) override {
        std::printf("question: %s\n", qPrintable(text));
        ++Shown;
        return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
    int Shown = 0;
};

// The control of that name; a missing one ends the run, as a benchmark cannot go on without it.
template <typename T> T* Get(const QWidget* window, const QString& name) {
    T* found = window ? window->findChild<T*>(name) : nullptr;
    if (!found) {
        std::fprintf(stderr, "no control named %s\n", qPrintable(name));
        std::exit(2);
    }
    return found;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace kr471::bench
