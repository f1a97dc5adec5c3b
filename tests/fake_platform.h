// A scripted stand-in for a front end: it records every call the program makes on the platform,
// holds the controls' texts and visibility, and answers message boxes as a test tells it to.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestavo::testing {

// What the fake's message loop returns when closing the window would not have ended a real one.
inline constexpr int kLoopNotEnded = -99;

struct FakePlatform {
    // Every call in order, e.g. "SetVisible 编辑框2 0", "WriteText 编辑框1 7",
    // "MessageBox 信息：|请重新抽选一次|8192".
    std::vector<std::string> calls;
    std::map<std::string, std::string, std::less<>> texts;  // what the user typed
    std::map<std::string, bool, std::less<>> visible;       // controls not listed are visible
    std::deque<int> box_answers;  // the system answers to give; IDOK (1) once they run out
    std::uint32_t clock_ms = 0;
    bool window_opens = true;
    bool window_gone_before_loop = false;  // e.g. closed while it was being opened
    std::function<void()> while_opening;   // runs inside OpenMainWindow
    // The loop's events, before the user closes the window, which ends the loop as a front end
    // ends it: with the code MainWindowLife says, or kLoopNotEnded when it says the loop goes on.
    std::function<void()> message_loop;

    [[nodiscard]] std::vector<std::string> Messages()
        const;  // the texts of the boxes shown, in order
    // What a user sees happen, in order: the calls that change the screen (hiding, writing, a
    // box), without the reads.
    [[nodiscard]] std::vector<std::string> Seen() const;
};

// The fake that the platform functions use; fresh for each test that calls ResetFake().
FakePlatform& Fake();
void ResetFake();

}  // namespace kestavo::testing
