// The Qt main window in process on the offscreen platform: built from the window description,
// driven by real key and mouse events, its message boxes answered by the test.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_window_life.h"
#include "app/platform.h"
#include "app/program.h"
#include "app/window_description.h"
#include "commands/commands.h"
#include "commands/controls.h"
#include "platform/qt/main_window_qt.h"
#include "platform/qt/text_qt.h"
#include "services/message_box.h"
#include "tests/qt/main_window_qt_test.h"

// A row's button to click; Qt 5 does not register the type for test data by itself.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace kestavo {
namespace {

QString Name(std::string_view name) { return qt::ToQString(name); }

QString FocusName() {
    const QWidget* focused = QApplication::focusWidget();
    return focused != nullptr ? focused->objectName() : QString();
}

QPoint CentreOf(const QWidget& widget) { return widget.geometry().center(); }

struct SeenBox {
    QString title;
    QString text;
    QList<QAbstractButton*>::size_type buttons = 0;
    Qt::WindowModality modality = Qt::NonModal;
    Qt::TextFormat format = Qt::AutoText;
    WId window = 0;
    QPointer<QAbstractButton> first_button;
};

// Answers each message box as it opens, clicking `answer` (or pressing Esc for NoButton), and
// records what the box showed. `while_open` runs before the answer, with the box still open.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok,
                         std::function<void()> while_open = {})
        : answer_(answer), while_open_(std::move(while_open)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start(5);
    }

    [[nodiscard]] const std::vector<SeenBox>& seen() const { return seen_; }

private:
    void Answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        seen_.push_back({box->windowTitle(), box->text(), box->buttons().size(),
                         box->windowModality(), box->textFormat(), box->winId(),
                         box->buttons().value(0)});
        if (while_open_) {
            while_open_();
            if (!box->isVisible()) {
                return;
            }
        }
        if (answer_ == QMessageBox::NoButton) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            QTest::mouseClick(box->button(answer_), Qt::LeftButton);
        }
    }

    QTimer timer_;
    QMessageBox::StandardButton answer_;
    std::function<void()> while_open_;
    std::vector<SeenBox> seen_;
};

// Counts the window id changes that a widget is told of.
class WinIdChanges final : public QObject {
public:
    explicit WinIdChanges(QWidget& widget) { widget.installEventFilter(this); }
    [[nodiscard]] int count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WinIdChange) {
            ++count_;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int count_ = 0;
};

// Asks for each main window's accessible interface as soon as it has its title, as the
// accessibility bridge does when Qt tells it of the new name while the window is being built;
// the interface made then is the one Qt keeps for the window.
class EarlyScreenReader final : public QObject {
public:
    using QObject::QObject;
    [[nodiscard]] const QList<QAccessible::Role>& roles() const { return roles_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowTitleChange &&
            dynamic_cast<qt::MainWindow*>(watched) != nullptr) {
            roles_ << QAccessible::queryAccessibleInterface(watched)->role();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QAccessible::Role> roles_;
};

EarlyScreenReader* early_screen_reader = nullptr;

qt::MainWindow& Window() { return *qt::OpenedMainWindow(); }

template <typename Widget = QWidget>
Widget* Control(std::string_view name) {
    return qobject_cast<Widget*>(Window().Control(name));
}

// Types at the end of the box's text: the click alone puts the cursor where it lands, which
// depends on the font's widths.
void Type(std::string_view box, const QString& text) {
    QTest::mouseClick(Control(box), Qt::LeftButton);
    QTest::keyClick(Control(box), Qt::Key_End);
    for (const QChar character : text) {
        // keyClicks takes Latin-1 only; wider characters arrive as a key with their text.
        QTest::sendKeyEvent(QTest::Click, Control(box), Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
    }
}

// The controls that a run of Tab (or Shift+Tab) presses visits, from the current focus, with
// `held` held down as well.
QStringList Visit(int presses, bool forward, Qt::KeyboardModifiers held = Qt::NoModifier) {
    QStringList visited;
    for (int press = 0; press < presses; ++press) {
        if (forward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, held);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, held | Qt::ShiftModifier);
        }
        visited << FocusName();
    }
    return visited;
}

}  // namespace

// Before the process builds its first main window.
void MainWindowTest::initTestCase() {
    early_screen_reader = new EarlyScreenReader(qApp);
    qApp->installEventFilter(early_screen_reader);
}

// Each test opens the window in a run of its own: a run opens it once.
void MainWindowTest::init() {
    MainWindowOfThisRun() = MainWindowLife{};
    QVERIFY(platform::OpenMainWindow(MainWindowDescription()));
    QVERIFY(qt::OpenedMainWindow() != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(qt::OpenedMainWindow()));
}

void MainWindowTest::cleanup() {
    if (qt::OpenedMainWindow() != nullptr) {
        qt::OpenedMainWindow()->close();
    }
    QTRY_VERIFY(qt::OpenedMainWindow() == nullptr);
    QVERIFY(!AnyWindowOpen());
}

void MainWindowTest::windowAndControlsComeFromTheDescription() {
    const WindowDescription& description = MainWindowDescription();
    QCOMPARE(Window().windowTitle(), Name(description.caption));
    QVERIFY(!Window().windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(Window().windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QCOMPARE(Window().minimumSize(), Window().maximumSize());
    // Once the frame is known (offscreen draws a thin one), the outer size is the described
    // one, centred on the whole screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const PixelRect& outer = description.stored_rect;
    const ScreenPoint centred =
        CentredPosition(screen.width(), screen.height(), outer.width, outer.height);
    QTRY_COMPARE(Window().frameGeometry(), QRect(centred.x, centred.y, outer.width, outer.height));
    QVERIFY(Window().geometry().width() < outer.width);
    QCOMPARE(Window().devicePixelRatio(), 1.0);

    QCOMPARE(Window().findChildren<QWidget*>().size(), description.controls.size());
    for (const ControlDescription& row : description.controls) {
        const QByteArray where =
            QByteArray(row.name.data(), static_cast<qt::QtLength>(row.name.size()));
        QWidget* widget = Control(row.name);
        QVERIFY2(widget != nullptr, where);
        QCOMPARE(widget->geometry(),
                 QRect(row.rect.left, row.rect.top, row.rect.width, row.rect.height));
        QCOMPARE(widget->isVisible(), row.visible);
        QCOMPARE(widget->isEnabled(), row.enabled);
        QCOMPARE(widget->focusPolicy() != Qt::NoFocus, row.takes_focus);
        QCOMPARE(widget->font(), QApplication::font());
        QCOMPARE(ReadText(row.name), std::string(row.text));
        if (row.kind == ControlKind::EditBox) {
            const auto* edit = Control<QLineEdit>(row.name);
            QVERIFY2(edit != nullptr, where);
            QCOMPARE(edit->cursorPosition(), 0);
            QCOMPARE(edit->maxLength(), row.text_limit);
        } else if (row.kind == ControlKind::Label) {
            QVERIFY2(Control<QLabel>(row.name) != nullptr, where);
        } else {
            QVERIFY2(Control<QPushButton>(row.name) != nullptr, where);
        }
    }
}

// Tab and Shift+Tab into a box select its whole text, also where part of it was selected before;
// a click into it selects nothing.
void MainWindowTest::tabIntoABoxSelectsItsWholeText() {
    WriteText(kFirstNumberBox, "123");
    WriteText(kLastNumberBox, "45");
    auto* first = Control<QLineEdit>(kFirstNumberBox);
    first->setSelection(0, 1);
    QCOMPARE(Visit(3, true).last(), Name(kFirstNumberBox));
    QCOMPARE(first->selectedText(), QStringLiteral("123"));
    QCOMPARE(Visit(1, true).last(), Name(kLastNumberBox));
    QCOMPARE(Control<QLineEdit>(kLastNumberBox)->selectedText(), QStringLiteral("45"));
    QCOMPARE(Visit(1, false).last(), Name(kFirstNumberBox));
    QCOMPARE(first->selectedText(), QStringLiteral("123"));
    QTest::mouseClick(Control(kLastNumberBox), Qt::LeftButton);
    QCOMPARE(Control<QLineEdit>(kLastNumberBox)->selectedText(), QString());
}

void MainWindowTest::tabOrderSkipsTheHiddenBlockedNumberBox() {
    const QString result = Name(kResultBox);
    const QString blocked = Name(kBlockedNumberBox);
    const QString first = Name(kFirstNumberBox);
    const QString last = Name(kLastNumberBox);
    const QString draw = Name(kDrawButton);
    const QString clear = Name(kClearButton);

    QCOMPARE(FocusName(), result);
    QCOMPARE(Visit(6, true), QStringList({draw, blocked, first, last, clear, result}));
    QCOMPARE(Visit(6, false), QStringList({clear, last, first, blocked, draw, result}));

    SetVisible(kBlockedNumberBox, 0);
    SetVisible(kBlockedNumberLabel, 0);
    QCOMPARE(Visit(5, true), QStringList({draw, first, last, clear, result}));
    QCOMPARE(Visit(5, false), QStringList({clear, last, first, draw, result}));
}

void MainWindowTest::ctrlTabMovesTheFocusLikeTabAltTabDoesNot() {
    const QString result = Name(kResultBox);
    const QString draw = Name(kDrawButton);
    const QString blocked = Name(kBlockedNumberBox);
    const QString clear = Name(kClearButton);

    QCOMPARE(Visit(2, true, Qt::ControlModifier), QStringList({draw, blocked}));
    QCOMPARE(Visit(2, false, Qt::ControlModifier), QStringList({draw, result}));
    QCOMPARE(Visit(1, false, Qt::ControlModifier), QStringList({clear}));
    // Alt+Tab belongs to the system: the window leaves it alone.
    QCOMPARE(Visit(1, true, Qt::AltModifier), QStringList({clear}));
    QCOMPARE(Visit(1, false, Qt::AltModifier), QStringList({clear}));
}

void MainWindowTest::enterDoesNothingSpaceClicksEscCloses() {
    auto* draw = Control<QPushButton>(kDrawButton);
    auto* clear = Control<QPushButton>(kClearButton);
    const QSignalSpy draw_clicks(draw, &QPushButton::clicked);
    const QSignalSpy clear_clicks(clear, &QPushButton::clicked);
    const BoxAnswerer answerer;

    draw->setFocus(Qt::TabFocusReason);
    QTest::keyClick(draw, Qt::Key_Return);
    QTest::keyClick(draw, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(draw, Qt::Key_F1);
    QCOMPARE(draw_clicks.count(), 0);
    QCOMPARE(FocusName(), Name(kDrawButton));
    QVERIFY(answerer.seen().empty());

    WriteText(kResultBox, "123");
    clear->setFocus(Qt::TabFocusReason);
    QTest::keyClick(clear, Qt::Key_Space);
    QCOMPARE(clear_clicks.count(), 1);
    QCOMPARE(ReadText(kResultBox), std::string());

    QTest::mouseClick(Control(kLastNumberBox), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(FocusName(), Name(kLastNumberBox));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(qt::OpenedMainWindow() == nullptr);
    QVERIFY(!AnyWindowOpen());
}

void MainWindowTest::drawOfTheBlockedNumberIsRejected() {
    Type(kBlockedNumberBox, "7");
    Type(kFirstNumberBox, "7");
    Type(kLastNumberBox, "7");
    QWindow* main_window = Window().windowHandle();
    const QPoint first_box = CentreOf(*Control(kFirstNumberBox));
    // While the box is open, a click and a key aimed at the main window must not arrive.
    const BoxAnswerer answerer(QMessageBox::Ok, [main_window, first_box] {
        QTest::mouseClick(main_window, Qt::LeftButton, {}, first_box);
        QTest::keyClick(main_window, Qt::Key_9);
    });
    QTest::mouseClick(Control(kDrawButton), Qt::LeftButton);

    QCOMPARE(answerer.seen().size(), 1U);
    const SeenBox& box = answerer.seen().front();
    QCOMPARE(box.title, Name(kDefaultMessageTitle));
    QCOMPARE(box.text, Name(kDrawAgainMessage));
    QCOMPARE(box.buttons, 1);
    QCOMPARE(box.modality, Qt::ApplicationModal);
    QCOMPARE(box.format, Qt::PlainText);
    QCOMPARE(ReadText(kResultBox), std::string());
    QCOMPARE(ReadText(kFirstNumberBox), std::string("7"));
    QVERIFY(Control(kBlockedNumberBox)->isHidden());
    QVERIFY(Control(kBlockedNumberLabel)->isHidden());
    QCOMPARE(ReadText(kBlockedNumberBox), std::string("7"));
    // Activated again, the window gives the focus back to the control that had it.
    Window().activateWindow();
    QTRY_COMPARE(FocusName(), Name(kDrawButton));

    // The hidden box still counts at the next draw, started from the keyboard this time.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(answerer.seen().size(), 2U);
    QCOMPARE(answerer.seen().back().text, Name(kDrawAgainMessage));
}

void MainWindowTest::drawWithBothRangesEmptyWarnsThenDrawsZero() {
    const BoxAnswerer answerer;
    QTest::mouseClick(Control(kDrawButton), Qt::LeftButton);
    // Both empty reads as 0..0; the empty blocked number is 0 as well, so 0 is rejected.
    QCOMPARE(answerer.seen().size(), 2U);
    QCOMPARE(answerer.seen()[0].text, Name(kBothBoundsEmptyMessage));
    QCOMPARE(answerer.seen()[1].text, Name(kDrawAgainMessage));
    QCOMPARE(ReadText(kResultBox), std::string());

    Type(kFirstNumberBox, "5");
    Type(kLastNumberBox, "５");  // full width
    QTest::mouseClick(Control(kDrawButton), Qt::LeftButton);
    QCOMPARE(answerer.seen().size(), 2U);
    QCOMPARE(ReadText(kResultBox), std::string("5"));

    QTest::mouseClick(Control(kClearButton), Qt::LeftButton);
    QCOMPARE(ReadText(kResultBox), std::string());
    QVERIFY(Control(kBlockedNumberBox)->isHidden());  // clearing never shows it again
}

void MainWindowTest::undoHistoryIsDroppedOnlyAfterVeryMuchTyping_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("undo_kept");
    QTest::newRow("a student number") << QStringLiteral("12345") << true;
    QTest::newRow("the bound") << QString(1000, u'7') << true;
    QTest::newRow("beyond the bound") << QString(1001, u'7') << false;
}

void MainWindowTest::undoHistoryIsDroppedOnlyAfterVeryMuchTyping() {
    QFETCH(QString, typed);
    QFETCH(bool, undo_kept);
    auto* box = Control<QLineEdit>(kFirstNumberBox);
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClicks(box, typed);
    box->setCursorPosition(2);
    QVERIFY(box->isUndoAvailable());
    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(!box->hasFocus());
    QCOMPARE(box->isUndoAvailable(), undo_kept);
    QCOMPARE(box->text(), typed);
    QCOMPARE(box->cursorPosition(), 2);
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->text() == typed, !undo_kept);
}

void MainWindowTest::controlOperationsKeepHiddenContent() {
    WriteText(kBlockedNumberBox, "3.00000001");
    SetVisible(kBlockedNumberBox, 0);
    QCOMPARE(ReadText(kBlockedNumberBox), std::string("3.00000001"));
    WriteText(kBlockedNumberBox, "学号 42");
    QCOMPARE(ReadText(kBlockedNumberBox), std::string("学号 42"));
    SetVisible(kBlockedNumberBox, -1);
    QVERIFY(!Control(kBlockedNumberBox)->isHidden());
    Type(kBlockedNumberBox, "－５．０");  // typed full-width forms read back as UTF-8
    QCOMPARE(ReadText(kBlockedNumberBox), std::string("学号 42－５．０"));
    WriteText(kBlockedNumberBox, "");
    QCOMPARE(ReadText(kBlockedNumberBox), std::string());

    // As long as a box takes: the program writes a text whole (it writes numbers only).
    const std::string long_text(kDefaultTextLimit, '9');
    WriteText(kResultBox, long_text);
    QCOMPARE(ReadText(kResultBox), long_text);

    Window().close();
    QTRY_VERIFY(qt::OpenedMainWindow() == nullptr);
    WriteText(kResultBox, "1");  // nothing left to change
    QCOMPARE(ReadText(kResultBox), std::string());
}

// Every edit box at once holds a text of its own. Catches a front end whose ReadText or WriteText
// confuses two boxes (the last range box read as the first one, say).
void MainWindowTest::eachEditBoxReadsBackItsOwnText() {
    std::vector<std::string_view> boxes;
    for (const ControlDescription& row : MainWindowDescription().controls) {
        if (row.kind == ControlKind::EditBox) {
            boxes.push_back(row.name);
        }
    }
    QVERIFY(boxes.size() > 1);
    const auto own_text = [](std::size_t box, std::string_view name) {
        return std::to_string(box + 11) + " " + std::string(name);
    };
    for (std::size_t box = 0; box < boxes.size(); ++box) {
        WriteText(boxes[box], own_text(box, boxes[box]));
    }
    for (std::size_t box = 0; box < boxes.size(); ++box) {
        QCOMPARE(Name(ReadText(boxes[box])), Name(own_text(box, boxes[box])));
    }
}

void MainWindowTest::screenReadersHearEveryControlByItsName() {
    const auto accessible = [](QObject* object) {
        QAccessibleInterface* found = QAccessible::queryAccessibleInterface(object);
        if (found == nullptr) {
            qFatal("no accessible interface");
        }
        return found;
    };
    QAccessibleInterface* window = accessible(&Window());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QString("Kestavo"));
    // So was every main window built so far, the process's first included, to a screen reader
    // that asked while it was being built.
    const QList<QAccessible::Role>& early_roles = early_screen_reader->roles();
    QVERIFY(!early_roles.isEmpty());
    QCOMPARE(early_roles.count(QAccessible::Window), early_roles.size());

    struct Expected {
        std::string_view control;
        QAccessible::Role role;
        const char* name;
        std::string_view label;  // the box's label, reported as labelling it
    };
    const std::array<Expected, 8> expected = {{
        {kResultBox, QAccessible::EditableText, "点学号：", kResultLabel},
        {kBlockedNumberBox, QAccessible::EditableText, "屏蔽学号：", kBlockedNumberLabel},
        {kFirstNumberBox, QAccessible::EditableText, "学号范围（首）", kFirstNumberLabel},
        {kLastNumberBox, QAccessible::EditableText, "学号范围（尾）", kLastNumberLabel},
        {kDrawButton, QAccessible::Button, "点击抽选", {}},
        {kClearButton, QAccessible::Button, "清空学号", {}},
        {kFirstNumberLabel, QAccessible::StaticText, "学号范围（首）", {}},
        {kResultLabel, QAccessible::StaticText, "点学号：", {}},
    }};
    for (const Expected& row : expected) {
        QAccessibleInterface* control = accessible(Control(row.control));
        const QByteArray where(row.control.data(), static_cast<qt::QtLength>(row.control.size()));
        QCOMPARE(control->role(), row.role);
        QVERIFY2(control->text(QAccessible::Name) == QString::fromUtf8(row.name), where);
        QVERIFY2(control->parent() == window, where);
        if (!row.label.empty()) {
            const auto labels = control->relations(QAccessible::Label);
            QVERIFY2(labels.size() == 1 && labels[0].first->object() == Control(row.label), where);
        }
    }

    // A message's text is in the open box's accessible tree.
    QStringList box_names;
    const BoxAnswerer answerer(QMessageBox::Ok, [&] {
        std::function<void(QAccessibleInterface*)> collect = [&](QAccessibleInterface* node) {
            box_names << node->text(QAccessible::Name);
            for (int i = 0; i < node->childCount(); ++i) {
                collect(node->child(i));
            }
        };
        collect(accessible(QApplication::activeModalWidget()));
    });
    QTest::mouseClick(Control(kDrawButton), Qt::LeftButton);
    QVERIFY2(box_names.contains(Name(kBothBoundsEmptyMessage)), qPrintable(box_names.join('|')));
}

void MainWindowTest::messageBoxButtonSets_data() {
    QTest::addColumn<quint32>("style");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("click");
    QTest::addColumn<int>("answer");
    using Box = QMessageBox;
    QTest::newRow("ok") << 0x0U << 1 << Box::Ok << int(SystemAnswer::Ok);
    QTest::newRow("ok by Esc") << 0x0U << 1 << Box::NoButton << int(SystemAnswer::Ok);
    QTest::newRow("system modal ok") << 0x1000U << 1 << Box::Ok << int(SystemAnswer::Ok);
    QTest::newRow("ok cancel: cancel") << 0x1U << 2 << Box::Cancel << int(SystemAnswer::Cancel);
    QTest::newRow("ok cancel by Esc") << 0x1U << 2 << Box::NoButton << int(SystemAnswer::Cancel);
    QTest::newRow("abort") << 0x2U << 3 << Box::Abort << int(SystemAnswer::Abort);
    QTest::newRow("retry") << 0x2U << 3 << Box::Retry << int(SystemAnswer::Retry);
    QTest::newRow("ignore") << 0x2U << 3 << Box::Ignore << int(SystemAnswer::Ignore);
    QTest::newRow("yes no cancel: yes") << 0x3U << 3 << Box::Yes << int(SystemAnswer::Yes);
    QTest::newRow("yes no cancel: no") << 0x3U << 3 << Box::No << int(SystemAnswer::No);
    QTest::newRow("yes no: no") << 0x4U << 2 << Box::No << int(SystemAnswer::No);
    QTest::newRow("retry cancel: retry") << 0x5U << 2 << Box::Retry << int(SystemAnswer::Retry);
    QTest::newRow("unknown set shows ok") << 0x6U << 1 << Box::Ok << int(SystemAnswer::Ok);
}

void MainWindowTest::messageBoxButtonSets() {
    QFETCH(quint32, style);
    QFETCH(int, buttons);
    QFETCH(QMessageBox::StandardButton, click);
    QFETCH(int, answer);
    const BoxAnswerer answerer(click);
    const int result = ShowSystemMessageBox(nullptr, "<b>首尾值为空</b>", "标题", style);
    QCOMPARE(result, answer);
    QCOMPARE(answerer.seen().size(), 1U);
    QCOMPARE(answerer.seen().front().buttons, buttons);
    QCOMPARE(answerer.seen().front().title, QStringLiteral("标题"));
    QCOMPARE(answerer.seen().front().text, QStringLiteral("<b>首尾值为空</b>"));
    QCOMPARE(answerer.seen().front().modality, Qt::ApplicationModal);
}

void MainWindowTest::showMessageUsesTheDefaultTitle() {
    const BoxAnswerer answerer(QMessageBox::NoButton);
    QCOMPARE(ShowMessage(""), ButtonCode::Ok);
    QCOMPARE(answerer.seen().size(), 1U);
    QCOMPARE(answerer.seen().front().title, Name(kDefaultMessageTitle));
    QCOMPARE(answerer.seen().front().text, QString());
}

void MainWindowTest::messagesReuseOneBoxWithItsWindowAndButtons() {
    const BoxAnswerer answerer(QMessageBox::Ok);
    const std::vector<SeenBox>& seen = answerer.seen();
    ShowSystemMessageBox(nullptr, "首尾值为空", "信息：", 0x0);
    QCOMPARE(seen.size(), 1U);
    // Qt gives a widget its window id again whenever it sets the native window up anew.
    const WinIdChanges window_set_up(*seen[0].first_button->window());
    ShowSystemMessageBox(nullptr, "请重新抽选一次", "信息：", 0x0);
    QCOMPARE(seen.size(), 2U);
    QVERIFY(!seen[0].first_button.isNull());
    QCOMPARE(seen[1].first_button, seen[0].first_button);
    // Another set of buttons replaces them; the window stays.
    ShowSystemMessageBox(nullptr, "", "信息：", 0x1);
    ShowSystemMessageBox(nullptr, "", "信息：", 0x0);
    QCOMPARE(seen.size(), 4U);
    QVERIFY(seen[0].first_button.isNull());
    QCOMPARE(seen[2].buttons, 2);
    QCOMPARE(seen[3].buttons, 1);
    for (const SeenBox& box : seen) {
        QCOMPARE(box.window, seen.front().window);
    }
    QCOMPARE(window_set_up.count(), 0);
}

void MainWindowTest::closeRequestAnswersAsTheCloseBox_data() {
    QTest::addColumn<quint32>("style");
    QTest::addColumn<int>("answer");
    QTest::newRow("ok") << 0x0U << int(SystemAnswer::Ok);
    QTest::newRow("ok cancel") << 0x1U << int(SystemAnswer::Cancel);
    QTest::newRow("abort retry ignore") << 0x2U << int(SystemAnswer::Abort);
    QTest::newRow("yes no") << 0x4U << int(SystemAnswer::No);
}

// A close request on the box's window, as the window manager's close box sends it, closes the box
// with the answer of its escape button, and the window stays for the next message.
void MainWindowTest::closeRequestAnswersAsTheCloseBox() {
    QFETCH(quint32, style);
    QFETCH(int, answer);
    const BoxAnswerer answerer(QMessageBox::Ok, [] {
        QCloseEvent request;
        QCoreApplication::sendEvent(QApplication::activeModalWidget()->windowHandle(), &request);
        QVERIFY(request.isAccepted());
    });
    QCOMPARE(ShowSystemMessageBox(nullptr, "", "信息：", style), answer);
    ShowSystemMessageBox(nullptr, "", "信息：", style);
    QCOMPARE(answerer.seen().size(), 2U);
    QCOMPARE(answerer.seen()[1].window, answerer.seen()[0].window);
}

// A second OpenMainWindow builds nothing, while the window is open or once it is closed; the
// message loop ends with code 0 when the window is destroyed.
void MainWindowTest::windowOpensOncePerRunAndItsEndEndsTheLoop() {
    const auto main_windows = [] {
        int count = 0;
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            count += dynamic_cast<const qt::MainWindow*>(widget) != nullptr ? 1 : 0;
        }
        return count;
    };
    QVERIFY(!platform::OpenMainWindow(MainWindowDescription()));
    QCOMPARE(main_windows(), 1);

    // The window is closed once the loop runs; a loop that did not end then would return the
    // code of the second timer instead.
    QTimer close;
    QTimer give_up;
    for (QTimer* timer : {&close, &give_up}) {
        timer->setSingleShot(true);
    }
    QObject::connect(&close, &QTimer::timeout, [] { Window().close(); });
    QObject::connect(&give_up, &QTimer::timeout, [] { QCoreApplication::exit(-2); });
    close.start(0);
    give_up.start(60'000);
    QCOMPARE(platform::RunMessageLoop(), 0);
    QVERIFY(qt::OpenedMainWindow() == nullptr);
    QVERIFY(!AnyWindowOpen());

    QVERIFY(!platform::OpenMainWindow(MainWindowDescription()));
    QCOMPARE(main_windows(), 0);
}

void MainWindowTest::startupFailureOpensNothingAndShowsAnErrorBox() {
    Window().close();
    QTRY_VERIFY(qt::OpenedMainWindow() == nullptr);
    MainWindowOfThisRun() = MainWindowLife{};  // a new run: what is refused is the description
    // A window row among the controls is refused, though the rows before it could be built.
    WindowDescription with_window_row = MainWindowDescription();
    const std::array rows = {with_window_row.controls.front(),
                             ControlDescription{.kind = ControlKind::Window,
                                                .name = "窗口",
                                                .rect = {8, 40, 64, 24},
                                                .text = {},
                                                .visible = true,
                                                .enabled = true,
                                                .takes_focus = false,
                                                .tab_position = 0,
                                                .on_click = BoundCommand::None}};
    with_window_row.controls = rows;
    QVERIFY(!platform::OpenMainWindow(with_window_row));
    QVERIFY(qt::OpenedMainWindow() == nullptr);
    QVERIFY(!AnyWindowOpen());

    const BoxAnswerer answerer;
    platform::ShowStartupError(kStartupErrorTitle, kStartupErrorMessage);
    QCOMPARE(answerer.seen().size(), 1U);
    QCOMPARE(answerer.seen().front().title, Name(kStartupErrorTitle));
    QCOMPARE(answerer.seen().front().text, Name(kStartupErrorMessage));
    QCOMPARE(answerer.seen().front().buttons, 1);
}

}  // namespace kestavo

QTEST_MAIN(kestavo::MainWindowTest)
