// The Win32 front end in process, on a real window system: opening the window from a description
// once (and failing cleanly), its edit boxes' limit, texts across the UTF-8/UTF-16 boundary, the
// window's keys with their modifiers and Tab's selection, hiding controls, and the quit message
// once the window is gone. Prints one line per check; the exit code counts failures.
#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "app/platform.h"
#include "app/program.h"
#include "app/window_description.h"
#include "commands/controls.h"
#include "platform/win32/main_window_win32.h"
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
    Check(win32::MainWindow() == FindWindowW(nullptr, L"Kestavo"), "and the first one stays");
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
    Check(WindowText(win32::ControlWindow(kResultLabel)) == L"点学号：", "labels show their texts");
    Check(ReadText("no such control").empty(), "an unknown control reads as empty");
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
    HWND draw = win32::ControlWindow(kDrawButton);
    SetFocus(result);
    Check(PressKey(WM_KEYDOWN, VK_TAB, {VK_CONTROL}) && GetFocus() == draw,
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

void HiddenControlsKeepTheirText() {
    HWND box = win32::ControlWindow(kBlockedNumberBox);
    WriteText(kBlockedNumberBox, "５");
    SetVisible(kBlockedNumberBox, 0);
    SetVisible(kBlockedNumberLabel, 0);
    Check(IsWindowVisible(box) == FALSE, "SetVisible 0 hides the box");
    Check(IsWindowVisible(win32::ControlWindow(kBlockedNumberLabel)) == FALSE,
          "SetVisible 0 hides the label");
    // Round the whole order and more: the hidden box never gets the focus.
    bool visited = false;
    SetFocus(win32::ControlWindow(kDrawButton));
    for (int press = 0; press < 8; ++press) {
        PressKey(WM_KEYDOWN, VK_TAB, {});
        visited = visited || GetFocus() == box;
    }
    Check(!visited, "Tab passes the hidden box by");
    Check(ReadText(kBlockedNumberBox) == "５", "a hidden box keeps its text");
    WriteText(kBlockedNumberBox, "6");
    Check(ReadText(kBlockedNumberBox) == "6", "a hidden box can still be written");
    SetVisible(kBlockedNumberBox, -7);
    Check(IsWindowVisible(box) != FALSE, "any value but 0 shows it again");
}

void ClosingEndsTheLoop() {
    DestroyWindow(win32::MainWindow());
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    Check(message.message == WM_QUIT && message.wParam == 0, "the last window gone posts quit 0");
    Check(!AnyWindowOpen(), "no window is open afterwards");
    Check(!platform::OpenMainWindow(MainWindowDescription()) &&
              FindWindowW(nullptr, L"Kestavo") == nullptr,
          "nor does one open again: the window opens once per run");
    Check(ReadText(kResultBox).empty(), "controls of a closed window read as empty");
}

}  // namespace

int wmain() {
    RefusedDescriptionOpensNothing();
    const bool opened = platform::OpenMainWindow(MainWindowDescription());
    Check(opened, "the main window opens from its description");
    if (opened) {
        OpensOnce();
        EditBoxesTakeTheirDescribedLimit();
        TextsCrossTheBoundary();
        CtrlTabMovesTheFocusLikeTab();
        TabIntoABoxSelectsItsWholeText();
        HiddenControlsKeepTheirText();
        ClosingEndsTheLoop();
    }
    std::printf("%d check(s) failed\n", failures);
    return failures;
}
