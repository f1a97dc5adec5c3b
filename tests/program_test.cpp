// Start-up, shutdown and click dispatch against the fake platform.
#include "app/program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/controls.h"
#include "tests/fake_platform.h"

namespace kestavo {
namespace {

using testing::Fake;
using Calls = std::vector<std::string>;

// At namespace scope so that the exit routine, a lambda without captures, can count its runs here;
// SetUp sets it back to 0 for each test.
int cleanups = 0;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ResetFake();
        cleanups = 0;
        // An exit routine registered while the window opens runs after the program's own.
        Fake().while_opening = [] { RegisterExitRoutine([] { ++cleanups; }); };
    }
};

TEST_F(ProgramTest, NormalRunOpensTheWindowRunsTheLoopAndExitsWithZero) {
    EXPECT_EQ(StartProgram(), 0);
    EXPECT_EQ(Fake().calls,
              (Calls{"ResetFloatingPointMode", "OpenMainWindow Kestavo", "RunMessageLoop"}));
    EXPECT_EQ(cleanups, 1);
}

TEST_F(ProgramTest, WindowThatCannotOpenEndsWithMinusOneAndNoCleanup) {
    Fake().window_opens = false;
    EXPECT_EQ(StartProgram(), -1);
    // The list ends at the error box: after a failed opening the message loop must not be entered.
    EXPECT_EQ(Fake().calls, (Calls{"ResetFloatingPointMode", "OpenMainWindow Kestavo",
                                   "ShowStartupError Kestavo|无法打开主窗口，程序将退出。"}));
    EXPECT_EQ(cleanups, 0);
}

TEST_F(ProgramTest, LoopIsSkippedWhenNoWindowIsLeft) {
    Fake().window_gone_before_loop = true;
    EXPECT_EQ(StartProgram(), 0);
    // No RunMessageLoop entry follows, yet this counts as a normal end: the code is 0 and the exit
    // routine still runs.
    EXPECT_EQ(Fake().calls, (Calls{"ResetFloatingPointMode", "OpenMainWindow Kestavo"}));
    EXPECT_EQ(cleanups, 1);
}

TEST_F(ProgramTest, ClicksRunTheBoundCommandOnlyWhileTheProgramRuns) {
    Fake().message_loop = [] {
        DispatchClick(kResultLabel);  // nothing bound
        DispatchClick(kResultBox);    // nothing bound
        DispatchClick(kClearButton);  // clear
        DispatchClick(kDrawButton);   // draw
    };
    StartProgram();
    // A reference, so the size read after the late clicks below includes anything they would add.
    const Calls& calls = Fake().calls;
    ASSERT_GE(calls.size(), 5U);
    // Entries 0 to 2 are the reset, the opening and the loop, so entry 3 is the first effect of a
    // click. It comes from the clear button, which shows that the two unbound controls recorded
    // nothing.
    EXPECT_EQ(calls[3], "WriteText 编辑框1 ");
    EXPECT_EQ(calls[4], "SetVisible 编辑框2 0");

    const std::size_t calls_at_shutdown = calls.size();
    DispatchClick(kDrawButton);  // queued behind the close
    DispatchClick(kClearButton);
    EXPECT_EQ(calls.size(), calls_at_shutdown);
}

TEST_F(ProgramTest, ExitRoutinesRunOnceInRegistrationOrder) {
    static std::string order;
    order.clear();
    // This replaces the hook from SetUp, so only these two routines are registered by the test.
    Fake().while_opening = [] {
        RegisterExitRoutine([] { order += "a"; });
        RegisterExitRoutine([] { order += "b"; });
    };
    StartProgram();
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(EndProgram(0), 0);  // the list was emptied: nothing runs twice
    EXPECT_EQ(order, "ab");
}

}  // namespace
}  // namespace kestavo
