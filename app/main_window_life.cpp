// The main window's life: one opening per run, and the loop's end with the window.
#include "app/main_window_life.h"

namespace kestavo {

bool MainWindowLife::MayOpen() const { return stage_ == Stage::NotOpened; }

void MainWindowLife::Opened() {
    if (stage_ == Stage::NotOpened) {
        stage_ = Stage::Open;
    }
}

bool MainWindowLife::IsOpen() const { return stage_ == Stage::Open; }

bool MainWindowLife::Destroyed() {
    if (stage_ != Stage::Open) {
        return false;
    }
    stage_ = Stage::Closed;
    return true;
}

MainWindowLife& MainWindowOfThisRun() {
    static MainWindowLife life;
    return life;
}

}  // namespace kestavo
