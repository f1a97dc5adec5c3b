// The main window on Qt Widgets: its controls are the rows of the window description.
#pragma once

#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <string_view>

#include "app/keyboard.h"
#include "app/window_description.h"

namespace kestavo::qt {

class MainWindow final : public QWidget {
public:
    explicit MainWindow(const WindowDescription& description);

    // The control of that description name, or nullptr.
    [[nodiscard]] QWidget* Control(std::string_view name) const;
    [[nodiscard]] bool IsControlVisible(std::string_view name) const;

    // Shows the window centred on the screen with the focus on the first control of the Tab order.
    void Open();

protected:
    bool event(QEvent* event) override;
    // Keys reach the window before the focused control sees them.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Qt's own focus moves (a hidden focused control) follow the Tab order too.
    bool focusNextPrevChild(bool next) override;

private:
    void AddControl(const ControlDescription& control);
    void NameForScreenReaders();
    void SetClientSize(QSize size);
    [[nodiscard]] QPoint CentredFramePosition() const;
    // Once the window manager tells the frame: the outer size as described, centred again.
    void WatchFrame();
    void PlaceOuterFrame();
    bool HandleKey(const QKeyEvent& event);
    void MoveFocus(bool forward);

    const WindowDescription& description_;
    FocusMemory focus_memory_;
    QTimer frame_watch_;
    int frame_checks_left_ = 0;
    bool frame_settled_ = false;
};

// The open main window, or nullptr once it is closed (or before it is opened).
MainWindow* OpenedMainWindow();

}  // namespace kestavo::qt
