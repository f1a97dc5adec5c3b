// The platform functions of the program, implemented on the scripted fake.
#include "tests/fake_platform.h"

#include "app/front_end.h"

namespace kestavo {

namespace testing {

namespace {
// Ends in a space, and serves both ShowSystemMessageBox, which writes it, and Messages(), which
// looks for it, so the two stay in step.
constexpr std::string_view kBoxPrefix = "MessageBox ";
}

// Built on the first call and shared by the whole process, so state carries over from test to test
// until ResetFake() assigns a fresh value.
FakePlatform& Fake() {
    static FakePlatform fake;
    return fake;
}

void ResetFake() { Fake() = FakePlatform{}; }

std::vector<std::string> FakePlatform::Messages() const {
    std::vector<std::string> messages;
    for (const std::string& call : calls) {
        if (call.starts_with(kBoxPrefix)) {
            // The text lies between the first and the last bar: "MessageBox T|a|b|8192" gives
            // "a|b". A message may therefore contain bars, but a title may not.
            const std::size_t text_start = call.find('|') + 1;
            messages.push_back(call.substr(text_start, call.rfind('|') - text_start));
        }
    }
    return messages;
}

std::vector<std::string> FakePlatform::Seen() const {
    std::vector<std::string> seen;
    for (const std::string& call : calls) {
        // Drops only the reads; entries such as "RunMessageLoop" stay in the list.
        if (!call.starts_with("ReadText ")) {
            seen.push_back(call);
        }
    }
    return seen;
}

}  // namespace testing

using testing::Fake;

std::string ReadText(std::string_view control) {
    Fake().calls.push_back("ReadText " + std::string(control));
    const auto found = Fake().texts.find(control);
    // A control with no entry reads as empty text, and the lookup adds none.
    return found == Fake().texts.end() ? std::string{} : found->second;
}

void WriteText(std::string_view control, std::string_view text) {
    Fake().calls.push_back("WriteText " + std::string(control) + " " + std::string(text));
    Fake().texts.insert_or_assign(std::string(control), std::string(text));
}

void SetVisible(std::string_view control, std::int32_t visible) {
    Fake().calls.push_back("SetVisible " + std::string(control) + " " + std::to_string(visible));
    // Any nonzero value counts as visible, while the recorded call keeps the number as passed.
    Fake().visible.insert_or_assign(std::string(control), visible != 0);
}

int ShowSystemMessageBox(OwnerWindow owner, std::string_view message, std::string_view title,
                         std::uint32_t style) {
    Fake().calls.push_back(std::string(testing::kBoxPrefix) + std::string(title) + "|" +
                           std::string(message) + "|" + std::to_string(style) +
                           (owner != nullptr ? " owned" : ""));
    // Each box uses up one scripted answer from the front of the queue.
    if (Fake().box_answers.empty()) {
        return static_cast<int>(SystemAnswer::Ok);
    }
    const int answer = Fake().box_answers.front();
    Fake().box_answers.pop_front();
    return answer;
}

namespace platform {

std::uint32_t MillisecondsSinceStart() { return Fake().clock_ms; }

void ResetFloatingPointMode() { Fake().calls.emplace_back("ResetFloatingPointMode"); }

bool OpenMainWindow(const WindowDescription& window) {
    Fake().calls.push_back("OpenMainWindow " + std::string(window.caption));
    // Runs before the checks below, so what the hook changes can still decide whether the window
    // opens.
    if (Fake().while_opening) {
        Fake().while_opening();
    }
    if (!Fake().window_opens || !MainWindowOfThisRun().MayOpen()) {
        return false;
    }
    MainWindowOfThisRun().Opened();
    if (Fake().window_gone_before_loop) {
        MainWindowOfThisRun().Destroyed();
    }
    return true;
}

int RunMessageLoop() {
    Fake().calls.emplace_back("RunMessageLoop");
    if (Fake().message_loop) {
        Fake().message_loop();
    }
    // The user's closing of the window comes after the scripted events, and its result picks the
    // exit code.
    return MainWindowOfThisRun().Destroyed() ? kWindowClosedExitCode : testing::kLoopNotEnded;
}

void ShowStartupError(std::string_view title, std::string_view message) {
    Fake().calls.push_back("ShowStartupError " + std::string(title) + "|" + std::string(message));
}

}  // namespace platform

}  // namespace kestavo
