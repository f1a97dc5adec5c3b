// The Win32 front end in process, on a real window system: opening the window from a description
// once (and failing cleanly), its edit boxes' limit, texts across the UTF-8/UTF-16 boundary and
// each box's own text, the window's keys with their modifiers, Tab's order and selection, hiding
// controls, and the quit message once the window is gone, waited for with a bound. Prints one
// line per check; the exit code counts failures.
//   kestavo_win32_front_end_test TIME_SCALE     the driver's time factor (tests/e2e/timing.py)
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/keyboard.h"
#include "app/platform.h"
#include "app/program.h"
#include "app/window_description.h"
#include "commands/controls.h"
#include "platform/win32/main_window_win32.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/window_keys_win32.h"

namespace {

using namespace kestavo;

int failures = 0;

void Check(bool passed, const std::string& what) {
    std::printf("%s: %s\n", passed ? "ok" : "FAIL", what.c_str());
    if (!passed) {
        ++failures;
    }
}

std::wstring WindowText(HWND window) {
    std::array<wchar_t, 256> text{};
    GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    return text.data();
}

// The description's name of the control with the focus, or what else has it.
std::string FocusName() {
    HWND focus = GetFocus();
    for (const ControlDescription& row : MainWindowDescription().controls) {
        if (focus != nullptr && win32::ControlWindow(row.name) == focus) {
            return std::string(row.name);
        }
    }
    return focus == nullptr ? "(no focus)" : "(not a control)";
}

// The parts one after another. Appending alone keeps the library's out-of-range error path, which
// runtime_win32.cpp does not replace, out of the link.
std::string Concat(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) {
        text += part;
    }
    return text;
}

// The names with a space between them.
std::string Joined(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) {
        joined += joined.empty() ? "" : " ";
        joined += name;
    }
    return joined;
}

// The time factor the driver gives, which it has read and checked (at least 1).
double time_scale = 1.0;

bool QuitPosted() {
    MSG message{};
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

// A description the program cannot show: a window row among its controls.
void RefusedDescriptionOpensNothing() {
    static constexpr std::array<ControlDescription, 2> kRows{{
        {.kind = ControlKind::EditBox,
         .name = "框",
         .rect = {8, 8, 64, 24},
         .text = "",
         .takes_focus = true},
        {.kind = ControlKind::Window, .name = "窗", .rect = {8, 40, 64, 24}, .text = ""},
    }};
    WindowDescription refused = MainWindowDescription();
    refused.caption = "Broken";
    refused.controls = kRows;
    Check(!platform::OpenMainWindow(refused), "a window that cannot be built is not opened");
    Check(!AnyWindowOpen(), "and no window of it is left");
    Check(FindWindowW(nullptr, L"Broken") == nullptr, "and nothing of it is on the screen");
    Check(!QuitPosted(), "and no quit message would close the start-up error box at once");
}

// The window opens once per run: a second OpenMainWindow builds nothing beside the open one.
void OpensOnce() {
    Check(!platform::OpenMainWindow(MainWindowDescription()), "no second window opens");
    const std::wstring caption = win32::Utf8ToWide(MainWindowDescription().caption);
    Check(win32::MainWindow() == FindWindowW(nullptr, caption.c_str()) &&
              WindowText(win32::MainWindow()) == L"Kestavo",
          "and the first one stays, titled Kestavo");
}

// Each box is told its limit, in place of the system's default of some 30,000 characters.
void EditBoxesTakeTheirDescribedLimit() {
    for (const ControlDescription& row : MainWindowDescription().controls) {
        if (row.kind == ControlKind::EditBox) {
            const LRESULT limit =
                SendMessageW(win32::ControlWindow(row.name), EM_GETLIMITTEXT, 0, 0);
            std::array<char, 24> taken{};
            std::snprintf(taken.data(), taken.size(), "%lld", static_cast<long long>(limit));
            Check(limit == row.text_limit,
                  std::string(row.name) + " takes " + taken.data() + " characters");
        }
    }
}

void TextsCrossTheBoundary() {
    const std::array<std::string_view, 8> texts = {
        "", "42", "-2147483648", "学号范围（首）", "１２３", "　７", "𠀀 beyond 16 bits", "a\tb c"};
    for (const std::string_view text : texts) {
        WriteText(kResultBox, text);
        Check(ReadText(kResultBox) == text, "written and read back: \"" + std::string(text) + "\"");
    }
    // Each direction on its own: a mistake made both ways would pass the round trip.
    WriteText(kResultBox, "点击抽选");
    Check(WindowText(win32::ControlWindow(kResultBox)) == L"点击抽选", "UTF-8 reaches the box");
    SetWindowTextW(win32::ControlWindow(kResultBox), L"清空学号");
    Check(ReadText(kResultBox) == "清空学号", "UTF-16 comes back as UTF-8");
    WriteText(kResultBox, "");
    Check(GetWindowTextLengthW(win32::ControlWindow(kResultBox)) == 0, "the empty text empties");
    for (const ControlDescription& row : MainWindowDescription().controls) {
        if (row.kind == ControlKind::Label) {
            Check(WindowText(win32::ControlWindow(row.name)) == win32::Utf8ToWide(row.text),
                  std::string(row.name) + " shows its text");
        }
    }
    Check(ReadText("no such control").empty(), "an unknown control reads as empty");
}

// Every edit box at once holds a text of its own. Catches a front end whose ReadText or WriteText
// confuses two boxes (the last range box read as the first one, say).
void EachBoxReadsBackItsOwnText() {
    std::vector<std::string> written;
    for (const ControlDescription& row : MainWindowDescription().controls) {
        if (row.kind == ControlKind::EditBox) {
            written.push_back(Concat({std::to_string(written.size() + 11), " ", row.name}));
            WriteText(row.name, written.back());
        }
    }
    std::size_t box = 0;
    for (const ControlDescription& row : MainWindowDescription().controls) {
        if (row.kind == ControlKind::EditBox) {
            const std::string read = ReadText(row.name);
            Check(read == written[box],
                  Concat({row.name, " reads back its own text \"", written[box], "\"",
                          read == written[box] ? "" : Concat({", not \"", read, "\""})}));
            WriteText(row.name, "");
            ++box;
        }
    }
}

// A key press as the message loop hands it to the window, with `held` down in the thread's key
// state; true when the window took it.
bool PressKey(UINT message, WPARAM key, std::initializer_list<int> held) {
    std::array<BYTE, 256> keys{};
    for (const int held_key : held) {
        keys[static_cast<std::size_t>(held_key)] = 0x80;  // virtual-key codes are below 256
    }
    SetKeyboardState(keys.data());
    // Keys pressed with Alt come as WM_SYSKEYDOWN with the context bit (29) set.
    const LPARAM alt_context = message == WM_SYSKEYDOWN ? LPARAM{1} << 29 : 0;
    const MSG press{GetFocus(), message, key, 1 | alt_context, 0, {}};
    const bool taken = win32::HandleWindowKey(press);
    keys.fill(0);
    SetKeyboardState(keys.data());
    return taken;
}

void CtrlTabMovesTheFocusLikeTab() {
    HWND result = win32::ControlWindow(kResultBox);
    const auto all_shown = [](std::string_view) { return true; };
    HWND next =
        win32::ControlWindow(NextInTabOrder(MainWindowDescription(), all_shown, kResultBox, true));
    SetFocus(result);
    Check(PressKey(WM_KEYDOWN, VK_TAB, {VK_CONTROL}) && GetFocus() == next,
          "Ctrl+Tab moves the focus like Tab");
    Check(PressKey(WM_KEYDOWN, VK_TAB, {VK_CONTROL, VK_SHIFT}) && GetFocus() == result,
          "Ctrl+Shift+Tab moves it back like Shift+Tab");
    Check(!PressKey(WM_SYSKEYDOWN, VK_TAB, {VK_MENU}) && GetFocus() == result,
          "Alt+Tab is left to the system");
}

// The whole text, also where part of it was selected before; a button has none to select.
void TabIntoABoxSelectsItsWholeText() {
    HWND blocked = win32::ControlWindow(kBlockedNumberBox);
    WriteText(kBlockedNumberBox, "123");
    SendMessageW(blocked, EM_SETSEL, 1, 2);
    SetFocus(win32::ControlWindow(kDrawButton));
    PressKey(WM_KEYDOWN, VK_TAB, {});
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(blocked, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    Check(GetFocus() == blocked && start == 0 && end == 3, "Tab into a box selects all its text");
    WriteText(kBlockedNumberBox, "");
}

// From `start`, Tab (or Shift+Tab) once round the whole Tab order of the controls that
// `is_visible` tells and one step more visits them one by one in that order, wrapping around.
// Catches a Tab that stays put, skips a control, goes the wrong way or stops on a hidden one.
void TabVisitsTheTabOrder(std::string_view start, const VisibilityQuery& is_visible,
                          std::string_view what) {
    const std::vector<std::string_view> order = TabOrder(MainWindowDescription(), is_visible);
    std::size_t from = 0;
    while (from < order.size() && order[from] != start) {
        ++from;
    }
    const std::size_t count = order.size();
    if (from == count) {
        Check(false, Concat({start, " is in the Tab order ", what}));
        return;
    }
    for (const bool forward : {true, false}) {
        std::vector<std::string> expected;
        std::vector<std::string> visited;
        SetFocus(win32::ControlWindow(start));
        for (std::size_t step = 1; step <= count + 1; ++step) {
            expected.emplace_back(order[(forward ? from + step : from + 2 * count - step) % count]);
            if (forward) {
                PressKey(WM_KEYDOWN, VK_TAB, {});
            } else {
                PressKey(WM_KEYDOWN, VK_TAB, {VK_SHIFT});
            }
            visited.push_back(FocusName());
        }
        Check(visited == expected,
              Concat({forward ? "Tab" : "Shift+Tab", " from ", start, " ", what, " visits ",
                      Joined(visited), "; the Tab order: ", Joined(expected)}));
    }
}

void HiddenControlsKeepTheirText() {
    HWND box = win32::ControlWindow(kBlockedNumberBox);
    const auto all_shown = [](std::string_view) { return true; };
    const auto blocked_hidden = [](std::string_view name) {
        return name != kBlockedNumberBox && name != kBlockedNumberLabel;
    };
    TabVisitsTheTabOrder(kDrawButton, all_shown, "with all shown");
    WriteText(kBlockedNumberBox, "５");
    SetVisible(kBlockedNumberBox, 0);
    SetVisible(kBlockedNumberLabel, 0);
    Check(IsWindowVisible(box) == FALSE, "SetVisible 0 hides the box");
    Check(IsWindowVisible(win32::ControlWindow(kBlockedNumberLabel)) == FALSE,
          "SetVisible 0 hides the label");
    TabVisitsTheTabOrder(kDrawButton, blocked_hidden, "past the hidden box");
    Check(ReadText(kBlockedNumberBox) == "５", "a hidden box keeps its text");
    WriteText(kBlockedNumberBox, "6");
    Check(ReadText(kBlockedNumberBox) == "6", "a hidden box can still be written");
    SetVisible(kBlockedNumberBox, -7);
    Check(IsWindowVisible(box) != FALSE, "any value but 0 shows it again");
}

// The loop waits at most 30 s times KESTAVO_E2E_TIME_SCALE for the quit message. Catches a front
// end that never posts it, as a failure instead of a test that hangs.
void ClosingEndsTheLoop() {
    DestroyWindow(win32::MainWindow());
    const double seconds = 30 * time_scale;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    MSG message{};
    bool quit = false;
    while (!quit && GetTickCount64() < deadline) {
        while (!quit && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            quit = message.message == WM_QUIT;
            if (!quit) {
                DispatchMessageW(&message);
            }
        }
        if (!quit) {
            // In slices, so that the deadline holds whatever wakes the thread or fails to.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        }
    }
    std::array<char, 32> waited{};
    std::snprintf(waited.data(), waited.size(), "%.0f", seconds);
    Check(quit, Concat({"the message loop gets the quit message within ", waited.data(),
                        " s (30 s times KESTAVO_E2E_TIME_SCALE)"}));
    Check(quit && message.wParam == 0, "the last window gone posts quit 0");
    Check(!AnyWindowOpen(), "no window is open afterwards");
    Check(!platform::OpenMainWindow(MainWindowDescription()) &&
              FindWindowW(nullptr, L"Kestavo") == nullptr,
          "nor does one open again: the window opens once per run");
    Check(ReadText(kResultBox).empty(), "controls of a closed window read as empty");
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    wchar_t* end = nullptr;
    time_scale = argc == 2 ? std::wcstod(argv[1], &end) : 0.0;
    if (end == nullptr || *end != L'\0' || !(time_scale >= 1.0)) {
        std::printf("usage: kestavo_win32_front_end_test TIME_SCALE (a factor of at least 1)\n");
        return 2;
    }
    RefusedDescriptionOpensNothing();
    const bool opened = platform::OpenMainWindow(MainWindowDescription());
    Check(opened, "the main window opens from its description");
    if (opened) {
        OpensOnce();
        EditBoxesTakeTheirDescribedLimit();
        TextsCrossTheBoundary();
        EachBoxReadsBackItsOwnText();
        CtrlTabMovesTheFocusLikeTab();
        TabIntoABoxSelectsItsWholeText();
        HiddenControlsKeepTheirText();
        ClosingEndsTheLoop();
    }
    std::printf("%d check(s) failed\n", failures);
    return failures;
}
