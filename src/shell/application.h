#pragma once

#include <memory>

namespace kr471 {

class frmMain;

// Everything the running application is made of, built in the order the start-up needs.
class Application {
public:
    Application(); // after the QApplication
    ~Application();

    // The start-up; false when the program must end at once (another instance runs, or the
    // program folder cannot be made).
    bool Start();
    // The start-up and then the event loop; the program's exit status. A start-up that ends
    // early is a failure for whoever started the program: the status is not 0.
    int Exec();
    frmMain& Main();

    // What the session manager's request to save before a logout does: with unsaved work, the
    // questions of closing the main window where the user may be asked (false: the user keeps
    // the program running, so the logout is cancelled), else a recovery copy on the disk.
    bool EndSession(bool mayAsk);
    // A signal that ends the program: a recovery copy of unsaved work, then out of the loop.
    void EndOnSignal(int signal);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace kr471
