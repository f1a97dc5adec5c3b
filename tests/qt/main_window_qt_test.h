// The Qt main window's tests, in process on the offscreen platform.
#pragma once

#include <QObject>

namespace kestavo {

// Declares the private slots that Qt Test finds through the meta-object and runs as test functions
// in the order they stand here, so both Q_OBJECT and the slots section are needed for a test to
// run.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test knows these three by name: initTestCase runs once before the first test, init before
    // and cleanup after each test function and each data row.
    void initTestCase();
    void init();
    void cleanup();
    void windowAndControlsComeFromTheDescription();
    void tabOrderSkipsTheHiddenBlockedNumberBox();
    void tabIntoABoxSelectsItsWholeText();
    void ctrlTabMovesTheFocusLikeTabAltTabDoesNot();
    void enterDoesNothingSpaceClicksEscCloses();
    void drawOfTheBlockedNumberIsRejected();
    void drawWithBothRangesEmptyWarnsThenDrawsZero();
    // The _data slot fills the table of rows; the slot of the same name then runs once per row.
    void undoHistoryIsDroppedOnlyAfterVeryMuchTyping_data();
    void undoHistoryIsDroppedOnlyAfterVeryMuchTyping();
    void controlOperationsKeepHiddenContent();
    void eachEditBoxReadsBackItsOwnText();
    void screenReadersHearEveryControlByItsName();
    void messageBoxButtonSets_data();
    void messageBoxButtonSets();
    void showMessageUsesTheDefaultTitle();
    void messagesReuseOneBoxWithItsWindowAndButtons();
    void closeRequestAnswersAsTheCloseBox_data();
    void closeRequestAnswersAsTheCloseBox();
    void windowOpensOncePerRunAndItsEndEndsTheLoop();
    void startupFailureOpensNothingAndShowsAnErrorBox();
};

}  // namespace kestavo
