// Builds the main window from its description, centred on the screen at its described outer size.
#include "platform/qt/main_window_qt.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "app/accessible_names.h"
#include "app/front_end.h"
#include "app/keyboard.h"
#include "app/program.h"
#include "platform/qt/message_loop_qt.h"
#include "platform/qt/text_qt.h"
#include "platform/qt/undo_history_qt.h"

namespace kestavo::qt {
namespace {

// The window manager reports the frame only after the window is mapped; it is looked for this
// often, for at most this many times after showing or activation, until the outer frame has the
// described size and place.
constexpr int kFrameCheckIntervalMs = 10;
constexpr int kFrameChecks = 150;

constexpr char kIconResource[] = ":/kestavo/kestavo.ico";

QPointer<MainWindow>& CurrentWindow() {
    static QPointer<MainWindow> window;
    return window;
}

Qt::WindowFlags WindowFlagsOf(const WindowDescription& description) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (description.minimize_box) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (description.maximize_box) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

QRect ToQRect(const PixelRect& rect) { return {rect.left, rect.top, rect.width, rect.height}; }

// The selection's colours while the box has no focus are those of plain text: Qt otherwise keeps
// showing a box's selection in an inactive window.
void HideSelectionWithoutFocus(QLineEdit& edit) {
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Inactive, QPalette::Text));
    edit.setPalette(palette);
}

// A plain top-level widget speaks as a client area; the main window is a window (a frame to a
// screen reader), as a window of the system is.
QAccessibleInterface* AccessibleMainWindow(const QString& /*class_name*/, QObject* object) {
    auto* window = dynamic_cast<MainWindow*>(object);
    return window != nullptr ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

}  // namespace

MainWindow::MainWindow(const WindowDescription& description)
    : QWidget(nullptr, WindowFlagsOf(description)), description_(description) {
    // Before anything else: Qt makes and keeps a widget's accessible interface at the first
    // accessibility event about it, which may come from any change below (Qt 6.8 sends one
    // for the title).
    static const bool kAccessibleAsWindow = [] {
        QAccessible::installFactory(AccessibleMainWindow);
        return true;
    }();
    Q_UNUSED(kAccessibleAsWindow);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ToQString(description.caption));
    if (QFile::exists(kIconResource)) {
        setWindowIcon(QIcon(kIconResource));
    }
    // Until the window manager tells the frame, the client area stands in for the outer size.
    SetClientSize(QSize(description.stored_rect.width, description.stored_rect.height));
    for (const ControlDescription& control : description.controls) {
        AddControl(control);
    }
    NameForScreenReaders();
    installEventFilter(this);
    frame_watch_.setInterval(kFrameCheckIntervalMs);
    connect(&frame_watch_, &QTimer::timeout, this, &MainWindow::PlaceOuterFrame);
}

void MainWindow::AddControl(const ControlDescription& control) {
    QWidget* widget = nullptr;
    switch (control.kind) {
        case ControlKind::EditBox: {
            auto* edit = new QLineEdit(ToQString(control.text), this);
            edit->setMaxLength(control.text_limit);
            if (control.hides_selection_without_focus) {
                HideSelectionWithoutFocus(*edit);
            }
            edit->setCursorPosition(0);
            new UndoHistoryBound(*edit);
            widget = edit;
            break;
        }
        case ControlKind::Label: {
            auto* label = new QLabel(ToQString(control.text), this);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            label->setWordWrap(false);
            label->setAutoFillBackground(true);
            widget = label;
            break;
        }
        case ControlKind::Button: {
            auto* button = new QPushButton(ToQString(control.text), this);
            // Enter never clicks a button by Qt's own rule: WindowKeyAction decides what it does.
            button->setAutoDefault(false);
            button->setDefault(false);
            const std::string_view name = control.name;
            connect(button, &QPushButton::clicked, this, [name] { DispatchClick(name); });
            widget = button;
            break;
        }
        case ControlKind::Window:  // refused by CanOpen before anything is built
            return;
    }
    widget->setObjectName(ToQString(control.name));
    widget->setGeometry(ToQRect(control.rect));
    widget->setEnabled(control.enabled);
    widget->setFocusPolicy(control.takes_focus ? Qt::StrongFocus : Qt::NoFocus);
    if (!control.visible) {
        widget->hide();
    }
    widget->installEventFilter(this);
}

// Each control's accessible name comes from the description; a box's label is also its buddy, so
// that the accessibility bridge reports which label is for which box.
void MainWindow::NameForScreenReaders() {
    for (const ControlDescription& control : description_.controls) {
        QWidget* widget = Control(control.name);
        if (widget == nullptr) {
            continue;
        }
        widget->setAccessibleName(ToQString(AccessibleName(description_, control)));
        if (const ControlDescription* label = LabelOf(description_, control)) {
            if (auto* label_widget = qobject_cast<QLabel*>(Control(label->name))) {
                label_widget->setBuddy(widget);
            }
        }
    }
}

QWidget* MainWindow::Control(std::string_view name) const {
    if (name.empty()) {
        return nullptr;
    }
    return findChild<QWidget*>(ToQString(name), Qt::FindDirectChildrenOnly);
}

bool MainWindow::IsControlVisible(std::string_view name) const {
    const QWidget* widget = Control(name);
    return widget != nullptr && !widget->isHidden();
}

void MainWindow::Open() {
    const auto is_visible = [this](std::string_view name) { return IsControlVisible(name); };
    if (QWidget* first = Control(focus_memory_.FocusOnActivation(description_, is_visible))) {
        first->setFocus(Qt::OtherFocusReason);
    }
    move(CentredFramePosition());
    show();
    raise();
    activateWindow();
    WatchFrame();
}

void MainWindow::WatchFrame() {
    frame_checks_left_ = kFrameChecks;
    frame_watch_.start();
}

bool MainWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate) {
        const auto is_visible = [this](std::string_view name) { return IsControlVisible(name); };
        if (QWidget* control = Control(focus_memory_.FocusOnActivation(description_, is_visible))) {
            control->setFocus(Qt::ActiveWindowFocusReason);
        }
        // A window manager that starts late frames the window late, and activates it then.
        if (!frame_settled_) {
            WatchFrame();
        }
    }
    return handled;
}

void MainWindow::SetClientSize(QSize size) {
    if (description_.resizable) {
        resize(size);
    } else {
        setFixedSize(size);
    }
}

QPoint MainWindow::CentredFramePosition() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect whole = screen != nullptr ? screen->geometry() : QRect();
    const PixelRect& outer = description_.stored_rect;
    const ScreenPoint centred =
        CentredPosition(whole.width(), whole.height(), outer.width, outer.height);
    return {whole.x() + centred.x, whole.y() + centred.y};
}

void MainWindow::PlaceOuterFrame() {
    // The native window's own margins: the widget's cached frame is not renewed when a window
    // manager frames the window without moving its client area.
    const QWindow* native = windowHandle();
    const QMargins margins = native != nullptr ? native->frameMargins() : QMargins();
    const bool frame_known = !margins.isNull() && margins.left() >= 0 && margins.top() >= 0 &&
                             margins.right() >= 0 && margins.bottom() >= 0;
    const PixelRect& outer = description_.stored_rect;
    const QRect wanted(CentredFramePosition(), QSize(outer.width, outer.height));
    const QRect client = wanted.marginsRemoved(margins);
    frame_settled_ = frame_known && geometry() == client;
    if (frame_settled_ || --frame_checks_left_ <= 0) {
        frame_watch_.stop();
    } else if (frame_known) {
        SetClientSize(client.size());
        setGeometry(client);
    }
}

MainWindow* OpenedMainWindow() { return CurrentWindow().data(); }

}  // namespace kestavo::qt

namespace kestavo::platform {

bool OpenMainWindow(const WindowDescription& window) {
    if (!MainWindowOfThisRun().MayOpen() || !CanOpen(window) ||
        QGuiApplication::primaryScreen() == nullptr) {
        return false;
    }
    auto* opened = new qt::MainWindow(window);
    QObject::connect(opened, &QObject::destroyed, [] {
        if (MainWindowOfThisRun().Destroyed()) {
            qt::EndMessageLoop(kWindowClosedExitCode);
        }
    });
    opened->winId();  // creates the native window now, so that a refusal shows nothing
    if (opened->windowHandle() == nullptr) {
        delete opened;
        return false;
    }
    qt::CurrentWindow() = opened;
    MainWindowOfThisRun().Opened();
    opened->Open();
    return true;
}

}  // namespace kestavo::platform
