// The main window: built from the window description, its focus memory, and clicks sent on to
// their commands.
#include "platform/win32/main_window_win32.h"

#include <vector>

#include "app/accessible_names.h"
#include "app/front_end.h"
#include "app/keyboard.h"
#include "app/program.h"
#include "platform/win32/handles_win32.h"
#include "platform/win32/resources_win32.h"
#include "platform/win32/text_win32.h"

namespace kestavo::win32 {
namespace {

// Keeps one main window and its child controls in a single shared state, which the window
// procedure, the lookups by name and the opening code read. OpenMainWindow registers the class,
// creates the frame, fills the state, creates the controls and shows the window last. From then on
// messages come to MainWindowProc, which finds a control's description row by its handle and sends
// clicks on by name. The state points at the caller's description instead of copying it, so that
// description must outlive the window.
constexpr wchar_t kWindowClass[] = L"KestavoMainWindow";

struct NativeControl {
    HWND handle = nullptr;
    const ControlDescription* description = nullptr;
};

// The description is null before the frame is created and again after WM_NCDESTROY, and code that
// messages can reach early tests it. The control handles are not owned here: the system destroys
// child windows along with their parent.
struct MainWindowState {
    HWND window = nullptr;
    const WindowDescription* description = nullptr;
    std::vector<NativeControl> controls;
    FocusMemory focus_memory;
    // The icons outlive the window: they are freed only after it is gone.
    UniqueIcon large_icon;
    UniqueIcon small_icon;
};

// Message parameters and a few Win32 fields carry handles as integers.
template <typename Handle, typename Integer>
Handle HandleFrom(Integer value) {
    return reinterpret_cast<Handle>(value);  // NOLINT(performance-no-int-to-ptr)
}

MainWindowState& State() {
    static MainWindowState state;
    return state;
}

// Returns nullptr for a handle that is not in the list. That includes a control still inside
// CreateWindowExW, since its row is added only afterwards.
const ControlDescription* DescriptionOf(HWND handle) {
    for (const NativeControl& control : State().controls) {
        if (control.handle == handle) {
            return control.description;
        }
    }
    return nullptr;
}

// Gives the focus, which the window itself never keeps, on to a control.
void PassFocusOn() {
    MainWindowState& state = State();
    HWND target =
        ControlWindow(state.focus_memory.FocusOnActivation(*state.description, IsControlVisible));
    if (target != nullptr) {
        SetFocus(target);
    }
}

// Already runs while CreateWindowExW is creating the frame, before the state knows the window. The
// default handling therefore gets the window parameter, not the stored handle.
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    MainWindowState& state = State();
    switch (message) {
        case WM_COMMAND:
            // BN_CLICKED is 0, the same high word a menu command carries, so only a non-zero
            // lparam, the control's handle, tells a button click apart.
            if (HIWORD(wparam) == BN_CLICKED && lparam != 0) {
                const ControlDescription* control = DescriptionOf(HandleFrom<HWND>(lparam));
                if (control != nullptr && control->kind == ControlKind::Button) {
                    DispatchClick(control->name);
                }
                return 0;
            }
            break;
        case WM_CTLCOLORSTATIC: {
            // Labels fill their whole area with the 3D face and draw the text over it.
            const ControlDescription* control = DescriptionOf(HandleFrom<HWND>(lparam));
            // Disabled and read-only edit boxes send this message too; the test of the kind leaves
            // them their default colours.
            if (control != nullptr && control->kind == ControlKind::Label) {
                auto* context = HandleFrom<HDC>(wparam);
                SetBkMode(context, TRANSPARENT);
                SetTextColor(context, GetSysColor(COLOR_BTNTEXT));
                // The system owns this brush, so nobody has to delete it.
                return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
            }
            break;
        }
        case WM_ACTIVATE:
            // The low word alone holds the activation state; the high word tells whether the
            // window is minimised. The focus is still on the control at this point, so it can be
            // remembered.
            if (LOWORD(wparam) == WA_INACTIVE) {
                RememberFocus();
            }
            break;  // the default handling gives the window the focus, and WM_SETFOCUS passes it on
        case WM_SETFOCUS:
            if (state.description != nullptr) {
                PassFocusOn();
            }
            return 0;
        case WM_DESTROY:
            if (MainWindowOfThisRun().Destroyed()) {
                PostQuitMessage(kWindowClosedExitCode);
            }
            return 0;
        // The last message of a window, sent after its controls are gone. Clearing the state here
        // and not in WM_DESTROY keeps lookups by name working until then. The icons stay, and a
        // window whose opening failed is cleared this way too.
        case WM_NCDESTROY:
            state.window = nullptr;
            state.description = nullptr;
            state.controls.clear();
            state.focus_memory = {};
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool RegisterWindowClass(HINSTANCE instance) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = MainWindowProc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A class background may be a system colour index plus one instead of a brush; the one keeps
    // index 0 from reading as no brush. COLOR_BTNFACE is 15, so 16 is stored.
    window_class.hbrBackground = HandleFrom<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = kWindowClass;
    return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

DWORD WindowStyle(const WindowDescription& window) {
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    if (window.minimize_box) {
        style |= WS_MINIMIZEBOX;
    }
    if (window.maximize_box) {
        style |= WS_MAXIMIZEBOX;
    }
    if (window.resizable) {
        style |= WS_THICKFRAME;
    }
    return style;
}

struct ControlClass {
    const wchar_t* name = nullptr;
    DWORD style = 0;
    DWORD extended_style = 0;
};

// A kind without a native control class gives a null name, which makes CreateControls fail.
ControlClass ClassFor(ControlKind kind) {
    switch (kind) {
        case ControlKind::EditBox:
            return {L"EDIT", ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
        case ControlKind::Label:
            // SS_CENTERIMAGE puts a single line of text in the vertical middle.
            return {L"STATIC", SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_NOPREFIX, 0};
        case ControlKind::Button:
            return {L"BUTTON", BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER, 0};
        case ControlKind::Window:
            break;
    }
    return {};
}

// Loaded without LR_SHARED, the icon belongs to the caller, hence the owning return type. A failed
// load gives an empty owner, and the opening goes on.
UniqueIcon LoadProgramIcon(HINSTANCE instance, int width_metric, int height_metric) {
    return UniqueIcon(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(KESTAVO_ICON),
                                                    IMAGE_ICON, GetSystemMetrics(width_metric),
                                                    GetSystemMetrics(height_metric), 0)));
}

// Creation order decides only the z-order here, which is where the system's accessibility looks
// for the name of an edit box: the label created just before it. Tab goes by TabOrder, not by it.
bool CreateControls(const WindowDescription& window, HWND parent, HINSTANCE instance, HFONT font) {
    MainWindowState& state = State();
    int identifier = 1;
    for (const ControlDescription* row : CreationOrder(window)) {
        const ControlDescription& control = *row;
        ControlClass control_class = ClassFor(control.kind);
        if (control_class.name == nullptr) {
            return false;
        }
        // WS_VISIBLE is left out: each control starts hidden until OpenMainWindow shows those
        // described as visible.
        DWORD style = WS_CHILD | control_class.style;
        if (control.takes_focus) {
            style |= WS_TABSTOP;
        }
        if (!control.enabled) {
            style |= WS_DISABLED;
        }
        const bool edit_box = control.kind == ControlKind::EditBox;
        // An edit box hides its selection without the focus by default, so the style is added for
        // the opposite case.
        if (edit_box && !control.hides_selection_without_focus) {
            style |= ES_NOHIDESEL;
        }
        // For a child window the menu parameter is its identifier: the first row gets 1, the
        // second 2. Clicks are matched by handle, not by this number.
        HWND handle = CreateWindowExW(
            control_class.extended_style, control_class.name, Utf8ToWide(control.text).c_str(),
            style, control.rect.left, control.rect.top, control.rect.width, control.rect.height,
            parent, HandleFrom<HMENU>(static_cast<INT_PTR>(identifier++)), instance, nullptr);
        if (handle == nullptr) {
            return false;
        }
        SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (edit_box) {
            // The limit holds for what the user types or pastes, not for text the program sets. A
            // limit of 0 means the largest possible one.
            SendMessageW(handle, EM_SETLIMITTEXT, static_cast<WPARAM>(control.text_limit), 0);
        }
        state.controls.push_back({handle, &control});
    }
    return true;
}

}  // namespace

HWND MainWindow() { return State().window; }

const WindowDescription* OpenWindowDescription() { return State().description; }

HWND ControlWindow(std::string_view name) {
    for (const NativeControl& control : State().controls) {
        if (control.description->name == name) {
            return control.handle;
        }
    }
    return nullptr;
}

std::string_view ControlName(HWND control) {
    const ControlDescription* description = DescriptionOf(control);
    return description != nullptr ? description->name : std::string_view{};
}

// Reads the control's own style bit. IsWindowVisible would also ask whether the parent is visible,
// and so answer no for every control while the main window is still hidden.
bool IsControlVisible(std::string_view name) {
    HWND control = ControlWindow(name);
    return control != nullptr && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

void RememberFocus() {
    MainWindowState& state = State();
    if (state.description != nullptr) {
        state.focus_memory.Remember(*state.description, ControlName(GetFocus()));
    }
}

}  // namespace kestavo::win32

namespace kestavo::platform {

bool OpenMainWindow(const WindowDescription& window) {
    using namespace kestavo::win32;
    MainWindowState& state = State();
    if (!MainWindowOfThisRun().MayOpen() || !CanOpen(window)) {
        return false;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!RegisterWindowClass(instance)) {
        return false;
    }
    const int width = window.stored_rect.width;
    const int height = window.stored_rect.height;
    const ScreenPoint origin = CentredPosition(GetSystemMetrics(SM_CXSCREEN),
                                               GetSystemMetrics(SM_CYSCREEN), width, height);
    // Until Detach, each early return destroys the window through this owner, and WM_NCDESTROY
    // then clears the state.
    UniqueWindow main_window(CreateWindowExW(
        WS_EX_APPWINDOW, kWindowClass, Utf8ToWide(window.caption).c_str(), WindowStyle(window),
        origin.x, origin.y, width, height, nullptr, nullptr, instance, nullptr));
    if (main_window.Get() == nullptr) {
        return false;
    }
    state.window = main_window.Get();
    state.description = &window;

    // The system may add to the outer rectangle what the window asked for.
    RECT outer{};
    GetWindowRect(state.window, &outer);
    // The right and bottom edges are exclusive: 100 to 500 is a width of 400. If 400 was asked for
    // and 406 came out, the window is set to 400 again.
    if (outer.left != origin.x || outer.top != origin.y || outer.right - outer.left != width ||
        outer.bottom - outer.top != height) {
        SetWindowPos(state.window, nullptr, origin.x, origin.y, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // On a later opening, the assignment frees the icons of the window before.
    state.large_icon = LoadProgramIcon(instance, SM_CXICON, SM_CYICON);
    state.small_icon = LoadProgramIcon(instance, SM_CXSMICON, SM_CYSMICON);
    SendMessageW(state.window, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(state.large_icon.Get()));
    SendMessageW(state.window, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(state.small_icon.Get()));
    auto* font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    SendMessageW(state.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    if (!CreateControls(window, state.window, instance, font)) {
        return false;  // destroying the window takes the controls made so far with it
    }
    for (const NativeControl& control : state.controls) {
        if (control.description->visible) {
            ShowWindow(control.handle, SW_SHOWNA);
        }
    }
    main_window.Detach();  // from now on the window lives until the user closes it
    MainWindowOfThisRun().Opened();
    // Showing activates the window, and WM_SETFOCUS then looks for a visible control to take the
    // focus, so the controls have to be shown before this.
    ShowWindow(state.window, SW_SHOWNORMAL);
    // Paints at once instead of waiting for the message loop.
    UpdateWindow(state.window);
    return true;
}

}  // namespace kestavo::platform
