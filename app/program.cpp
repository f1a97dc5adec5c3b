// Start-up, the message loop and shutdown, and the dispatch of a click to its bound command.
#include "app/program.h"

#include <vector>

#include "app/main_window_life.h"
#include "app/platform.h"
#include "app/window_description.h"
#include "commands/commands.h"

namespace kestavo {

namespace {

std::vector<ExitRoutine>& ExitRoutines() {
    static std::vector<ExitRoutine> routines;
    return routines;
}

bool shutdown_begun = false;

// One random source for the whole run, on the system's millisecond clock.
RandomSource& ProgramRandomSource() {
    static RandomSource source(platform::MillisecondsSinceStart);
    return source;
}

}  // namespace

int StartProgram() {
    shutdown_begun = false;
    MainWindowOfThisRun() = MainWindowLife{};
    const WindowDescription& main_window = MainWindowDescription();
    platform::ResetFloatingPointMode();
    ProgramInit();
    RegisterExitRoutine(ProgramCleanup);
    if (!platform::OpenMainWindow(main_window)) {
        platform::ShowStartupError(kStartupErrorTitle, kStartupErrorMessage);
        ExitRoutines().clear();  // dropped without running: nothing was started
        return EndProgram(kStartupFailureExitCode);
    }
    const int exit_code = AnyWindowOpen() ? RunMessageLoop() : kWindowClosedExitCode;
    return EndProgram(exit_code);
}

bool AnyWindowOpen() { return MainWindowOfThisRun().IsOpen(); }

void ProgramInit() {}

void ProgramCleanup() {}

void RegisterExitRoutine(ExitRoutine routine) { ExitRoutines().push_back(routine); }

int RunMessageLoop() { return platform::RunMessageLoop(); }

int EndProgram(int exit_code) {
    shutdown_begun = true;
    // Taken out first, so that a routine registering another cannot disturb the walk.
    const std::vector<ExitRoutine> routines = std::move(ExitRoutines());
    ExitRoutines().clear();
    for (const ExitRoutine routine : routines) {
        routine();
    }
    return exit_code;
}

void DispatchClick(std::string_view control) {
    const ControlDescription* row = FindControl(MainWindowDescription(), control);
    if (shutdown_begun || row == nullptr) {
        return;
    }
    switch (row->on_click) {
        case BoundCommand::Draw:
            DrawCommand(ProgramRandomSource());
            break;
        case BoundCommand::Clear:
            ClearCommand();
            break;
        case BoundCommand::None:
            break;
    }
}

}  // namespace kestavo
