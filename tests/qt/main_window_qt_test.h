// The Qt main window's tests, in process on the offscreen platform.
#pragma once

#include <QObject>

namespace kestavo {

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowAndControlsComeFromTheDescription();
    void tabOrderSkipsTheHiddenBlockedNumberBox();
    void ctrlTabMovesTheFocusLikeTabAltTabDoesNot();
    void enterDoesNothingSpaceClicksEscCloses();
    void drawOfTheBlockedNumberIsRejected();
    void drawWithBothRangesEmptyWarnsThenDrawsZero();
    void controlOperationsKeepHiddenContent();
    void screenReadersHearEveryControlByItsName();
    void messageBoxButtonSets_data();
    void messageBoxButtonSets();
    void showMessageUsesTheDefaultTitle();
    void startupFailureOpensNothingAndShowsAnErrorBox();
};

}  // namespace kestavo
