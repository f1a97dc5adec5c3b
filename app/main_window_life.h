// The main window's life in one run of the program, the same under every front end: it opens once,
// and the message loop ends when it is destroyed.
#pragma once

namespace kestavo {

// The code the message loop ends with when the main window is destroyed, which the program then
// exits with.
inline constexpr int kWindowClosedExitCode = 0;

class MainWindowLife {
public:
    // Whether the window may be built now: only until it has opened. It opens once per run, so
    // once it is open, or closed again, no second one is built; a failed attempt leaves it
    // unopened.
    [[nodiscard]] bool MayOpen() const;
    // Told when the window is built and about to be shown, just before OpenMainWindow answers true.
    void Opened();
    // From Opened until Destroyed.
    [[nodiscard]] bool IsOpen() const;
    // Told when the main window is destroyed, whether it had opened or not. True when this ends
    // the message loop, with kWindowClosedExitCode: the end of the window that opened, once. A
    // window destroyed while it was being built (OpenMainWindow failing) ends nothing: the
    // start-up error box runs a loop after it.
    bool Destroyed();

private:
    enum class Stage { NotOpened, Open, Closed };
    Stage stage_ = Stage::NotOpened;
};

// The main window's life in this run: each front end asks it before building the window and tells
// it when the window opens and when it is destroyed. StartProgram begins every run with a fresh
// one; an in-process test of a front end does the same before each window it opens.
MainWindowLife& MainWindowOfThisRun();

}  // namespace kestavo
