// The smallest Win32 program with a window like Kestavo's: same title, style, outer size and
// manifest (bare_window_win32.rc), no controls. The figures measure the Windows program against
// it. Built a second time with KESTAVO_TEXT_WINDOW, it also shows one line of Kestavo's Chinese
// texts in the font of its controls: what any window with Chinese text costs, without Kestavo's
// own code.
#define WIN32_LEAN_AND_MEAN
#define UNICODE
#include <windows.h>

namespace {

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*command_line*/, int show) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = WindowProcedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    window_class.lpszClassName = L"KestavoBareWindow";
    if (RegisterClassW(&window_class) == 0) {
        return -1;
    }
    HWND window =
        CreateWindowExW(0, window_class.lpszClassName, L"Kestavo",
                        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                        CW_USEDEFAULT, 530, 237, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return -1;
    }
#ifdef KESTAVO_TEXT_WINDOW
    HWND text = CreateWindowExW(
        0, L"STATIC", L"点学号： 屏蔽学号： 学号范围（首） 学号范围（尾） 点击抽选 清空学号",
        WS_CHILD | WS_VISIBLE, 48, 48, 440, 32, window, nullptr, instance, nullptr);
    SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
#endif
    ShowWindow(window, show);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
