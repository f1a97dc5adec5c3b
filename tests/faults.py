"""The faults the mutation run (scripts/mutate) puts into the two front ends, one at a time: each
one a teacher would notice. A fault is named by the rows of the behaviour catalogue
(behaviours.py) whose checks it proves; its id says its front end ("qt-", "win-")."""

from __future__ import annotations

from dataclasses import dataclass


@dataclass(frozen=True)
class Fault:
    id: str
    front_end: str
    file: str
    old: str
    new: str
    noticed: str  # what a teacher would see
    # The tests that prove it, where not its front end's usual ones (scripts/mutate): a fault only
    # a slow tool sees is run by that tool alone.
    tests: str = ""


QT_KEYS = "platform/qt/window_keys_qt.cpp"
QT_WINDOW = "platform/qt/main_window_qt.cpp"
QT_BOX = "platform/qt/message_box_qt.cpp"
QT_CONTROLS = "platform/qt/controls_qt.cpp"
QT_CLOCK = "platform/qt/clock_qt.cpp"
QT_DISPLAY = "platform/qt/display_qt.cpp"
WIN_KEYS = "platform/win32/window_keys_win32.cpp"
WIN_WINDOW = "platform/win32/main_window_win32.cpp"
WIN_BOX = "platform/win32/message_box_win32.cpp"
WIN_CONTROLS = "platform/win32/controls_win32.cpp"
WIN_CLOCK = "platform/win32/clock_win32.cpp"

FAULTS = [
    # The Linux program.
    Fault("qt-enter-on-gnome", "qt", QT_KEYS,
          "return KeyOf(event.key()) == Key::Enter &&\n"
          "                   qobject_cast<const QAbstractButton*>(focusWidget()) != nullptr;",
          "break;", "on GNOME, Enter on a focused button presses it"),
    Fault("qt-f1", "qt", QT_KEYS, "case Qt::Key_F1:\n            return Key::F1;",
          "case Qt::Key_F1:\n            return Key::Escape;", "F1 closes the window"),
    Fault("qt-box-icon", "qt", QT_BOX, "default:\n            return QMessageBox::NoIcon;",
          "default:\n            return QMessageBox::Warning;", "every box shows a warning sign"),
    Fault("qt-alt-f4", "qt", QT_KEYS,
          "bool MainWindow::eventFilter(QObject* watched, QEvent* event) {\n",
          "bool MainWindow::eventFilter(QObject* watched, QEvent* event) {\n"
          "    if (event->type() == QEvent::Close && event->spontaneous()) {\n"
          "        event->ignore();\n"
          "        return true;\n"
          "    }\n",
          "Alt+F4 and the close box leave the window open; only Esc closes it"),
    Fault("qt-selection-hidden", "qt", QT_WINDOW, "    edit.setPalette(palette);",
          "    palette.setColor(QPalette::Active, QPalette::Highlight,\n"
          "                     palette.color(QPalette::Active, QPalette::Base));\n"
          "    palette.setColor(QPalette::Active, QPalette::HighlightedText,\n"
          "                     palette.color(QPalette::Active, QPalette::Text));\n"
          "    edit.setPalette(palette);",
          "selected text does not show as selected in the box being typed in"),
    Fault("qt-full-width", "qt", QT_CONTROLS, "return qt::ToUtf8(edit->text());",
          "return edit->text().toLatin1().toStdString();",
          "full-width digits from a Chinese input method are not read as numbers"),
    Fault("qt-window-role", "qt", QT_WINDOW, "new QAccessibleWidget(window, QAccessible::Window)",
          "new QAccessibleWidget(window, QAccessible::Client)",
          "a screen reader hears the window as a plain area, not as a window"),
    Fault("qt-label-background", "qt", QT_WINDOW, "label->setAutoFillBackground(true);",
          "label->setAutoFillBackground(true);\n            label->setBackgroundRole(QPalette::Base);",
          "the labels stand on white patches on the grey window"),
    Fault("qt-tab", "qt", QT_KEYS, "case KeyAction::FocusNext:\n            MoveFocus(true);",
          "case KeyAction::FocusNext:\n            MoveFocus(false);",
          "Tab moves the focus backwards"),
    Fault("qt-shift-tab", "qt", QT_KEYS,
          "case KeyAction::FocusPrevious:\n            MoveFocus(false);",
          "case KeyAction::FocusPrevious:\n            MoveFocus(true);",
          "Shift+Tab moves the focus forwards"),
    Fault("qt-ctrl-tab", "qt", QT_KEYS, "return {.key = KeyOf(event.key()),",
          "return {.key = modifiers.testFlag(Qt::ControlModifier) ? Key::Other\n"
          "                                                        : KeyOf(event.key()),",
          "Ctrl+Tab does not move the focus"),
    Fault("qt-esc", "qt", QT_KEYS, "case KeyAction::CloseWindow:\n            close();",
          "case KeyAction::CloseWindow:", "Esc does not close the window"),
    Fault("qt-enter", "qt", QT_KEYS,
          "return KeyOf(event.key()) == Key::Enter &&\n"
          "                   qobject_cast<const QAbstractButton*>(focusWidget()) != nullptr;",
          "if (auto* button = qobject_cast<QAbstractButton*>(focusWidget());\n"
          "                button != nullptr && KeyOf(event.key()) == Key::Enter) {\n"
          "                button->click();\n"
          "                return true;\n"
          "            }\n"
          "            return false;",
          "Enter clicks the focused button"),
    Fault("qt-space", "qt", QT_KEYS, "case Qt::Key_Escape:",
          "case Qt::Key_Space:\n        case Qt::Key_Escape:",
          "space closes the window instead of clicking the button"),
    Fault("qt-first-focus", "qt", QT_WINDOW, "control->setFocus(Qt::ActiveWindowFocusReason);",
          "control->setFocus(Qt::ActiveWindowFocusReason);\n            focusNextChild();",
          "the focus goes one control further than it should whenever the window gets it"),
    Fault("qt-focus-after-box", "qt", QT_KEYS,
          "focus_memory_.Remember(description_, ToUtf8(watched->objectName()));",
          "focus_memory_.Remember(description_, {});",
          "after a message box the focus is not where it was"),
    Fault("qt-box-modal", "qt", QT_BOX, "box.exec();",
          "box.show();\n    QCoreApplication::processEvents();",
          "a message box does not hold the program until it is answered"),
    Fault("qt-box-title", "qt", QT_BOX, "box.setWindowTitle(qt::ToQString(title));",
          "box.setWindowTitle(qt::ToQString(title).left(0) + QStringLiteral(\"Kestavo\"));",
          "a message box has another title"),
    Fault("qt-box-text", "qt", QT_BOX, "box.setText(qt::ToQString(message));",
          "box.setText(qt::ToQString(message).left(3));", "a message is cut short"),
    Fault("qt-box-button", "qt", QT_BOX,
          "constexpr std::array kOk = {ButtonAnswer{QMessageBox::Ok, SystemAnswer::Ok}};",
          "constexpr std::array kOk = {ButtonAnswer{QMessageBox::Close, SystemAnswer::Ok}};",
          "a message box's button says Close"),
    Fault("qt-position", "qt", QT_WINDOW, "widget->setGeometry(ToQRect(control.rect));",
          "widget->setGeometry(ToQRect(control.rect).translated(0, 6));",
          "every control stands 6 pixels lower"),
    Fault("qt-fixed-frame", "qt", QT_WINDOW, "        setFixedSize(size);",
          "        resize(size);", "the window can be resized"),
    Fault("qt-on-top", "qt", QT_WINDOW, "Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;",
          "Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |\n"
          "                            Qt::WindowStaysOnTopHint;",
          "the window stays above every other program's window"),
    Fault("qt-no-taskbar", "qt", QT_WINDOW, "Qt::WindowFlags flags = Qt::Window |",
          "Qt::WindowFlags flags = Qt::Tool |", "the window has no taskbar button"),
    # A font without Chinese glyphs, and no other font asked for them: boxes where they are missing.
    Fault("qt-missing-glyphs", "qt", QT_WINDOW, "            label->setWordWrap(false);\n",
          "            label->setWordWrap(false);\n"
          "            QFont latin(QStringLiteral(\"DejaVu Sans\"));\n"
          "            latin.setStyleStrategy(QFont::NoFontMerging);\n"
          "            label->setFont(latin);\n",
          "the labels show boxes where their Chinese characters should be"),
    Fault("qt-label-colour", "qt", QT_WINDOW, "label->setWordWrap(false);",
          "label->setWordWrap(false);\n            "
          "label->setStyleSheet(QStringLiteral(\"color: grey\"));",
          "the labels are grey"),
    Fault("qt-label-place", "qt", QT_WINDOW, "label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);",
          "label->setAlignment(Qt::AlignRight | Qt::AlignTop);",
          "the labels' texts stand at the top right, away from their boxes"),
    Fault("qt-hidden", "qt", QT_CONTROLS, "widget->setVisible(visible != 0);",
          "widget->setEnabled(visible != 0);",
          "the blocked number's box stays on screen, greyed, after the first draw"),
    Fault("qt-limit", "qt", QT_WINDOW, "edit->setMaxLength(control.text_limit);",
          "edit->setMaxLength(1000);", "a long paste is cut at 1000 characters"),
    Fault("qt-select-on-tab", "qt", QT_KEYS, "edit != nullptr && move.select_all",
          "edit != nullptr && false", "Tab into a box does not select its text"),
    Fault("qt-reader-names", "qt", QT_WINDOW,
          "widget->setAccessibleName(ToQString(AccessibleName(description_, control)));",
          "widget->setAccessibleName(ToQString(control.name));",
          "a screen reader hears the controls' inner names"),
    Fault("qt-same-number", "qt", QT_CONTROLS,
          "std::string ReadText(std::string_view control) {\n"
          "    QWidget* widget = ControlOfOpenWindow(control);",
          "std::string ReadText(std::string_view control) {\n"
          "    QWidget* widget =\n"
          "        ControlOfOpenWindow(control == kLastNumberBox ? kFirstNumberBox : control);",
          "every draw shows the first number of the range"),
    Fault("qt-same-sequence", "qt", QT_CLOCK, "    clock_gettime(CLOCK_BOOTTIME, &now);\n", "",
          "every start of the program draws the same numbers in the same order"),
    Fault("qt-box-twice", "qt", QT_BOX, "    box.exec();\n", "    box.exec();\n    box.exec();\n",
          "every message comes up a second time once answered"),
    # Qt asks the window manager to activate a modal box as it maps it, Qt::WA_ShowWithoutActivating
    # or not; a window that takes no focus is what openbox leaves inactive.
    Fault("qt-box-inactive", "qt", QT_BOX, "    box.setWindowModality(Qt::ApplicationModal);\n",
          "    box.setWindowModality(Qt::ApplicationModal);\n"
          "    box.setWindowFlag(Qt::WindowDoesNotAcceptFocus);\n",
          "a message box opens inactive: its title bar grey, the main window's still lit"),
    Fault("qt-inactive-selection", "qt", QT_WINDOW,
          "palette.color(QPalette::Inactive, QPalette::Base));\n"
          "    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,\n"
          "                     palette.color(QPalette::Inactive, QPalette::Text));",
          "palette.color(QPalette::Active, QPalette::Highlight));\n"
          "    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,\n"
          "                     palette.color(QPalette::Active, QPalette::HighlightedText));",
          "a box's selection stays highlighted while another window is in front"),
    Fault("qt-inactive-grey-selection", "qt", QT_WINDOW,
          "    palette.setColor(QPalette::Inactive, QPalette::Highlight,\n"
          "                     palette.color(QPalette::Inactive, QPalette::Base));",
          "    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(200, 200, 200));",
          "a box's selection stays shown in grey while another window is in front"),
    # Qt gives back the title bar of a customised window that has a minimise button; a frameless
    # one keeps the window manager's move, close and minimise, but shows no title bar.
    Fault("qt-no-caption", "qt", QT_WINDOW,
          "Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |",
          "Qt::Window | Qt::FramelessWindowHint | Qt::WindowTitleHint |",
          "the window has no title bar"),
    Fault("qt-leak-per-draw", "qt", QT_CONTROLS, "        edit->setText(qt::ToQString(text));",
          "        new QByteArray(64 * 1024, '\\1');  // filled, so resident, and never freed\n"
          "        edit->setText(qt::ToQString(text));",
          "the program takes 64 KiB more memory with every draw and every clear"),
    Fault("qt-possibly-lost", "qt", QT_WINDOW, "    setAttribute(Qt::WA_DeleteOnClose);\n",
          "    static char* volatile kept = static_cast<char*>(std::malloc(4096)) + 16;\n"
          "    static_cast<void>(kept);\n"
          "    setAttribute(Qt::WA_DeleteOnClose);\n",
          "4 KiB never freed, reached only by a pointer into its middle", tests="^release_qt_memcheck$"),
    Fault("qt-full-width-result", "qt", QT_CONTROLS, "        edit->setText(qt::ToQString(text));",
          "        QString shown = qt::ToQString(text);\n"
          "        for (QChar& digit : shown) {\n"
          "            if (digit >= u'0' && digit <= u'9') {\n"
          "                digit = QChar(digit.unicode() - u'0' + 0xFF10);\n"
          "            }\n"
          "        }\n"
          "        edit->setText(shown);",
          "a drawn number shows in full-width digits"),
    Fault("qt-leak-per-key", "qt", QT_KEYS,
          "bool MainWindow::eventFilter(QObject* watched, QEvent* event) {\n",
          "bool MainWindow::eventFilter(QObject* watched, QEvent* event) {\n"
          "    if (event->type() == QEvent::KeyPress) {\n"
          "        new QByteArray(64 * 1024, '\\1');  // filled, so resident, and never freed\n"
          "    }\n",
          # The soak after a 1 MiB paste draws on the heap the paste freed: the plain soak it is.
          "the program takes 64 KiB more memory with every key typed", tests="^release_qt_soak$"),
    Fault("qt-read-cut", "qt", QT_CONTROLS, "return qt::ToUtf8(edit->text());",
          "return qt::ToUtf8(edit->text().left(10));",
          "a draw from long pasted bounds uses only their first 10 characters"),
    Fault("qt-leading-zero", "qt", QT_CONTROLS, "        edit->setText(qt::ToQString(text));",
          "        edit->setText(qt::ToQString(control == kResultBox && !text.empty()\n"
          "                                        ? \"0\" + std::string(text)\n"
          "                                        : std::string(text)));",
          "every number drawn shows with a leading zero"),
    Fault("qt-blocked-is-first-bound", "qt", QT_CONTROLS,
          "std::string ReadText(std::string_view control) {\n"
          "    QWidget* widget = ControlOfOpenWindow(control);",
          "std::string ReadText(std::string_view control) {\n"
          "    QWidget* widget =\n"
          "        ControlOfOpenWindow(control == kBlockedNumberBox ? kFirstNumberBox : control);",
          "the number rejected is the range's first, not the blocked one"),
    Fault("qt-empty-not-written", "qt", QT_CONTROLS,
          "void WriteText(std::string_view control, std::string_view text) {\n",
          "void WriteText(std::string_view control, std::string_view text) {\n"
          "    if (text.empty()) {\n"
          "        return;\n"
          "    }\n",
          "the clear button leaves the number shown"),
    Fault("qt-caption", "qt", QT_WINDOW, "setWindowTitle(ToQString(description.caption));",
          "setWindowTitle(ToQString(description.caption) + QStringLiteral(\" 1.0\"));",
          "the window is titled otherwise"),
    Fault("qt-size", "qt", QT_WINDOW,
          "const QRect wanted(CentredFramePosition(), QSize(outer.width, outer.height));",
          "const QRect wanted(CentredFramePosition(), QSize(outer.width + 10, outer.height));",
          "the window is 10 pixels wider"),
    Fault("qt-place", "qt", QT_WINDOW,
          "return {whole.x() + centred.x, whole.y() + centred.y};",
          "return {whole.x() + centred.x, whole.y() + centred.y + 20};",
          "the window opens 20 pixels below the screen's centre"),
    Fault("qt-icons", "qt", QT_WINDOW, "setWindowIcon(QIcon(kIconResource));",
          "setWindowIcon(QIcon(QIcon(kIconResource).pixmap(16, 16)));",
          "the window carries its icon at 16 pixels only"),
    Fault("qt-wayland-not-taken", "qt", QT_DISPLAY,
          '} else if (!Environment("WAYLAND_DISPLAY").empty()) {', "} else if (false) {",
          "on a Wayland session without XWayland the program does not start"),
    Fault("qt-wayland-plugin-unsaid", "qt", QT_DISPLAY, "if (!HasWaylandPlugin()) {",
          "if (false && !HasWaylandPlugin()) {",
          "without Qt's Wayland plugin the program ends with Qt's advice to reinstall it, not with "
          "the package to install"),
    Fault("qt-wayland-display-unsaid", "qt", QT_DISPLAY, "if (!CanConnectToWayland(path)) {",
          "if (false && !CanConnectToWayland(path)) {", "on a Wayland display that does not answer the program ends with Qt's "
          "advice to reinstall it"),
    # The Windows program.
    Fault("win-tab", "win32", WIN_KEYS,
          "case KeyAction::FocusNext:\n            MoveFocus(*window, true);",
          "case KeyAction::FocusNext:\n            MoveFocus(*window, false);",
          "Tab moves the focus backwards"),
    Fault("win-shift-tab", "win32", WIN_KEYS,
          "case KeyAction::FocusPrevious:\n            MoveFocus(*window, false);",
          "case KeyAction::FocusPrevious:\n            MoveFocus(*window, true);",
          "Shift+Tab moves the focus forwards"),
    Fault("win-ctrl-tab", "win32", WIN_KEYS, "return {.key = KeyOf(message.wParam),",
          "return {.key = GetKeyState(VK_CONTROL) < 0 ? Key::Other : KeyOf(message.wParam),",
          "Ctrl+Tab does not move the focus"),
    Fault("win-esc", "win32", WIN_KEYS, "SendMessageW(main_window, WM_SYSCOMMAND, SC_CLOSE, 0);",
          "", "Esc does not close the window"),
    Fault("win-f1", "win32", WIN_KEYS, "case VK_F1:\n            return Key::F1;",
          "case VK_F1:\n            return Key::Escape;", "F1 closes the window"),
    Fault("win-box-icon", "win32", WIN_BOX, "win32::Utf8ToWide(title).c_str(), style);",
          "win32::Utf8ToWide(title).c_str(), style | MB_ICONWARNING);",
          "every box shows a warning sign"),
    Fault("win-alt-f4", "win32", WIN_KEYS,
          "    if (!key_down || main_window == nullptr || window == nullptr) {",
          "    if (message.message == WM_SYSKEYDOWN) {\n"
          "        return true;\n"
          "    }\n"
          "    if (!key_down || main_window == nullptr || window == nullptr) {",
          "Alt+F4 does nothing"),
    Fault("win-selection-kept", "win32", WIN_WINDOW,
          "if (edit_box && !control.hides_selection_without_focus) {", "if (edit_box) {",
          "a box's selection stays shown after the focus left it"),
    Fault("win-full-width", "win32", WIN_CONTROLS, "    return win32::WideToUtf8(text);",
          "    std::string narrow;\n"
          "    for (const wchar_t unit : text) {\n"
          "        narrow += unit < 0x80 ? static_cast<char>(unit) : '?';\n"
          "    }\n"
          "    return narrow;",
          "full-width digits from a Chinese input method are not read as numbers"),
    Fault("win-leak-per-draw", "win32", WIN_CONTROLS,
          "        SetWindowTextW(handle, win32::Utf8ToWide(text).c_str());",
          "        static std::string kept;  // 64 KiB more each time, filled, so resident\n"
          "        kept.append(64 * 1024, '\\1');\n"
          "        SetWindowTextW(handle, win32::Utf8ToWide(text).c_str());",
          "the program takes 64 KiB more memory with every draw and every clear"),
    Fault("win-full-width-result", "win32", WIN_CONTROLS,
          "        SetWindowTextW(handle, win32::Utf8ToWide(text).c_str());",
          "        std::wstring shown = win32::Utf8ToWide(text);\n"
          "        for (wchar_t& digit : shown) {\n"
          "            if (digit >= L'0' && digit <= L'9') {\n"
          "                digit = static_cast<wchar_t>(digit - L'0' + 0xFF10);\n"
          "            }\n"
          "        }\n"
          "        SetWindowTextW(handle, shown.c_str());",
          "a drawn number shows in full-width digits"),
    Fault("win-leak-per-key", "win32", WIN_KEYS,
          "    if (!key_down || main_window == nullptr || window == nullptr) {",
          "    if (key_down) {  // 64 KiB more with each key, filled, so resident, never freed\n"
          "        FillMemory(HeapAlloc(GetProcessHeap(), 0, 64 * 1024), 64 * 1024, 1);\n"
          "    }\n"
          "    if (!key_down || main_window == nullptr || window == nullptr) {",
          "the program takes 64 KiB more memory with every key typed"),
    Fault("win-start-quits", "win32", WIN_WINDOW,
          "    if (!MainWindowOfThisRun().MayOpen() || !CanOpen(window)) {\n        return false;",
          "    if (!MainWindowOfThisRun().MayOpen() || !CanOpen(window)) {\n"
          "        PostQuitMessage(255);\n"
          "        return false;",
          "when the program cannot start, its error box closes before anyone reads it"),
    Fault("win-button-role", "win32", WIN_WINDOW,
          "return {L\"BUTTON\", BS_PUSHBUTTON | BS_MULTILINE",
          "return {L\"BUTTON\", BS_AUTOCHECKBOX | BS_MULTILINE",
          "the two buttons are check boxes, heard and shown as such"),
    Fault("win-background", "win32", WIN_WINDOW, "HandleFrom<HBRUSH>(COLOR_BTNFACE + 1);",
          "HandleFrom<HBRUSH>(COLOR_WINDOW + 1);", "the window is white around its grey labels"),
    Fault("win-enter", "win32", WIN_KEYS, "case KeyAction::PassToControl:\n            return false;",
          "case KeyAction::PassToControl:\n"
          "            if (message.wParam == VK_RETURN) {\n"
          "                SendMessageW(message.hwnd, BM_CLICK, 0, 0);\n"
          "                return true;\n"
          "            }\n"
          "            return false;",
          "Enter clicks the focused button"),
    Fault("win-space", "win32", WIN_KEYS,
          "if (!key_down || main_window == nullptr || window == nullptr) {",
          "if (message.wParam == VK_SPACE) {\n        return key_down;\n    }\n"
          "    if (!key_down || main_window == nullptr || window == nullptr) {",
          "space does not click the focused button"),
    Fault("win-first-focus", "win32", WIN_WINDOW,
          "state.focus_memory.FocusOnActivation(*state.description, IsControlVisible)",
          "state.focus_memory.FocusOnActivation(*state.description, IsControlVisible).empty()\n"
          "            ? std::string_view{}\n"
          "            : NextInTabOrder(*state.description, IsControlVisible,\n"
          "                             state.focus_memory.FocusOnActivation(*state.description,\n"
          "                                                                  IsControlVisible),\n"
          "                             true)",
          "the focus goes one control further than it should whenever the window gets it"),
    Fault("win-focus-after-box", "win32", WIN_WINDOW,
          "state.focus_memory.Remember(*state.description, ControlName(GetFocus()));",
          "state.focus_memory.Remember(*state.description, {});",
          "after a message box the focus is not where it was"),
    Fault("win-reactivation", "win32", WIN_WINDOW,
          "            if (state.description != nullptr) {\n                PassFocusOn();",
          "            if (state.description == nullptr) {\n                PassFocusOn();",
          "no control has the focus when the window is activated again"),
    Fault("win-box-modal", "win32", WIN_BOX,
          "    HWND owner_window = static_cast<HWND>(const_cast<void*>(owner));\n"
          "    return MessageBoxW(owner_window, win32::Utf8ToWide(message).c_str(),\n"
          "                       win32::Utf8ToWide(title).c_str(), style);",
          "    static_cast<void>(owner);\n"
          "    return MessageBoxW(nullptr, win32::Utf8ToWide(message).c_str(),\n"
          "                       win32::Utf8ToWide(title).c_str(), style & ~std::uint32_t{MB_TASKMODAL});",
          "a message box leaves the main window taking input"),
    # A thread's CBT hook may refuse a window's activation: Windows then leaves the box inactive.
    Fault("win-box-inactive", "win32", WIN_BOX,
          "    return MessageBoxW(owner_window, win32::Utf8ToWide(message).c_str(),\n"
          "                       win32::Utf8ToWide(title).c_str(), style);",
          "    HHOOK hook = SetWindowsHookExW(\n"
          "        WH_CBT,\n"
          "        [](int code, WPARAM wparam, LPARAM lparam) -> LRESULT {\n"
          "            wchar_t name[8] = {};\n"
          "            GetClassNameW(reinterpret_cast<HWND>(wparam), name, 8);\n"
          "            return code == HCBT_ACTIVATE && lstrcmpW(name, L\"#32770\") == 0\n"
          "                       ? 1\n"
          "                       : CallNextHookEx(nullptr, code, wparam, lparam);\n"
          "        },\n"
          "        nullptr, GetCurrentThreadId());\n"
          "    const int answer = MessageBoxW(owner_window, win32::Utf8ToWide(message).c_str(),\n"
          "                                   win32::Utf8ToWide(title).c_str(), style);\n"
          "    UnhookWindowsHookEx(hook);\n"
          "    return answer;",
          "a message box opens inactive: its title bar grey, the keys going nowhere"),
    Fault("win-box-title", "win32", WIN_BOX, "win32::Utf8ToWide(title).c_str(), style);",
          "win32::Utf8ToWide(title).substr(0, 0).append(L\"Kestavo\").c_str(), style);",
          "a message box has another title"),
    Fault("win-box-text", "win32", WIN_BOX, "win32::Utf8ToWide(message).c_str(),",
          "win32::Utf8ToWide(message.substr(0, 3)).c_str(),", "a message is cut short"),
    Fault("win-box-button", "win32", WIN_BOX, "win32::Utf8ToWide(title).c_str(), style);",
          "win32::Utf8ToWide(title).c_str(), style | MB_OKCANCEL);",
          "a message box has a Cancel button too"),
    Fault("win-position", "win32", WIN_WINDOW,
          "style, control.rect.left, control.rect.top, control.rect.width",
          "style, control.rect.left, control.rect.top + 6, control.rect.width",
          "every control stands 6 pixels lower"),
    Fault("win-fixed-frame", "win32", WIN_WINDOW,
          "DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;",
          "DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_THICKFRAME;",
          "the window can be resized"),
    Fault("win-on-top", "win32", WIN_WINDOW, "        WS_EX_APPWINDOW, kWindowClass,",
          "        WS_EX_APPWINDOW | WS_EX_TOPMOST, kWindowClass,",
          "the window stays above every other program's window"),
    Fault("win-no-taskbar", "win32", WIN_WINDOW, "        WS_EX_APPWINDOW, kWindowClass,",
          "        WS_EX_TOOLWINDOW, kWindowClass,", "the window has no taskbar button"),
    # A font that Wine links to no other for the glyphs it lacks.
    Fault("win-missing-glyphs", "win32", WIN_WINDOW,
          "    auto* font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));",
          "    auto* font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0,\n"
          "                             0, 0, L\"Courier New\");",
          "the labels show boxes or blanks where their Chinese characters should be"),
    # Windows refuses the close box's request while the window menu's Close is greyed.
    Fault("win-close-box", "win32", WIN_WINDOW,
          "    SendMessageW(state.window, WM_SETICON, ICON_SMALL,",
          "    EnableMenuItem(GetSystemMenu(state.window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);\n"
          "    SendMessageW(state.window, WM_SETICON, ICON_SMALL,",
          "the close box is greyed and does nothing; Esc and Alt+F4 still close the window"),
    Fault("win-label-colour", "win32", WIN_WINDOW, "SetTextColor(context, GetSysColor(COLOR_BTNTEXT));",
          "SetTextColor(context, RGB(128, 128, 128));", "the labels are grey"),
    Fault("win-label-place", "win32", WIN_WINDOW,
          "SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_NOPREFIX",
          "SS_LEFTNOWORDWRAP | SS_NOPREFIX",
          "the labels' texts stand at the top, not level with their boxes"),
    Fault("win-hidden", "win32", WIN_CONTROLS,
          "visible != 0 ? SW_SHOWNA : SW_HIDE", "visible != 0 ? SW_SHOWNA : SW_SHOWNA",
          "the blocked number's box stays on screen after the first draw"),
    Fault("win-limit", "win32", WIN_WINDOW,
          "EM_SETLIMITTEXT, static_cast<WPARAM>(control.text_limit), 0);",
          "EM_SETLIMITTEXT, 1000, 0);", "a long paste is cut at 1000 characters"),
    Fault("win-selection", "win32", WIN_WINDOW,
          "if (edit_box && !control.hides_selection_without_focus) {", "if (edit_box) {",
          "a box shows its selection while another control has the focus"),
    Fault("win-select-on-tab", "win32", WIN_KEYS, "if (move.select_all) {", "if (false) {",
          "Tab into a box does not select its text"),
    Fault("win-reader-names", "win32", WIN_WINDOW,
          "for (const ControlDescription* row : CreationOrder(window)) {",
          "for (const ControlDescription& in_order : window.controls) {\n"
          "        const ControlDescription* row = &in_order;",
          "a screen reader names each box after the wrong label"),
    Fault("win-same-number", "win32", WIN_CONTROLS,
          "std::string ReadText(std::string_view control) {\n"
          "    HWND handle = win32::ControlWindow(control);",
          "std::string ReadText(std::string_view control) {\n"
          "    HWND handle =\n"
          "        win32::ControlWindow(control == kLastNumberBox ? kFirstNumberBox : control);",
          "every draw shows the first number of the range"),
    Fault("win-same-sequence", "win32", WIN_CLOCK, "{ return GetTickCount(); }", "{ return 0; }",
          "every start of the program draws the same numbers in the same order"),
    Fault("win-box-twice", "win32", WIN_BOX, "    return MessageBoxW(owner_window,",
          "    MessageBoxW(owner_window, win32::Utf8ToWide(message).c_str(),\n"
          "                win32::Utf8ToWide(title).c_str(), style);\n"
          "    return MessageBoxW(owner_window,",
          "every message comes up a second time once answered"),
    Fault("win-no-caption", "win32", WIN_WINDOW,
          "DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;",
          "DWORD style = WS_POPUP | WS_BORDER | WS_SYSMENU | WS_CLIPCHILDREN;",
          "the window has no title bar"),
    Fault("win-leading-zero", "win32", WIN_CONTROLS,
          "SetWindowTextW(handle, win32::Utf8ToWide(text).c_str());",
          "SetWindowTextW(handle, win32::Utf8ToWide(control == kResultBox && !text.empty()\n"
          "                                                    ? \"0\" + std::string(text)\n"
          "                                                    : std::string(text))\n"
          "                                    .c_str());",
          "every number drawn shows with a leading zero"),
    Fault("win-blocked-is-first-bound", "win32", WIN_CONTROLS,
          "std::string ReadText(std::string_view control) {\n"
          "    HWND handle = win32::ControlWindow(control);",
          "std::string ReadText(std::string_view control) {\n"
          "    HWND handle =\n"
          "        win32::ControlWindow(control == kBlockedNumberBox ? kFirstNumberBox : control);",
          "the number rejected is the range's first, not the blocked one"),
    Fault("win-empty-not-written", "win32", WIN_CONTROLS,
          "void WriteText(std::string_view control, std::string_view text) {\n",
          "void WriteText(std::string_view control, std::string_view text) {\n"
          "    if (text.empty()) {\n"
          "        return;\n"
          "    }\n",
          "the clear button leaves the number shown"),
    Fault("win-caption", "win32", WIN_WINDOW,
          "Utf8ToWide(window.caption).c_str(), WindowStyle(window),",
          "(Utf8ToWide(window.caption) + L\" 1.0\").c_str(), WindowStyle(window),",
          "the window is titled otherwise"),
    Fault("win-size", "win32", WIN_WINDOW, "const int width = window.stored_rect.width;",
          "const int width = window.stored_rect.width + 10;", "the window is 10 pixels wider"),
    Fault("win-place", "win32", WIN_WINDOW,
          "const ScreenPoint origin = CentredPosition(GetSystemMetrics(SM_CXSCREEN),",
          "const ScreenPoint origin = CentredPosition(GetSystemMetrics(SM_CXSCREEN) - 40,",
          "the window opens 20 pixels left of the screen's centre"),
    Fault("win-icons", "win32", WIN_WINDOW,
          "state.large_icon = LoadProgramIcon(instance, SM_CXICON, SM_CYICON);",
          "state.large_icon = LoadProgramIcon(instance, SM_CXSMICON, SM_CYSMICON);",
          "the window's large icon is its small one"),
    Fault("win-read-cut", "win32", WIN_CONTROLS, "const int length = GetWindowTextLengthW(handle);",
          "const int length =\n"
          "        GetWindowTextLengthW(handle) > 10 ? 10 : GetWindowTextLengthW(handle);",
          "a draw from long pasted bounds uses only their first 10 characters"),
]

