// The system's modal message box on Qt: a QMessageBox for the Windows style bits and answers.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <array>
#include <cstddef>
#include <memory>
#include <span>

#include "app/front_end.h"
#include "platform/qt/text_qt.h"

namespace kestavo {
namespace {

struct ButtonAnswer {
    QMessageBox::StandardButton button;
    SystemAnswer answer;
};

constexpr std::array kOk = {ButtonAnswer{QMessageBox::Ok, SystemAnswer::Ok}};
constexpr std::array kOkCancel = {ButtonAnswer{QMessageBox::Ok, SystemAnswer::Ok},
                                  ButtonAnswer{QMessageBox::Cancel, SystemAnswer::Cancel}};
constexpr std::array kAbortRetryIgnore = {ButtonAnswer{QMessageBox::Abort, SystemAnswer::Abort},
                                          ButtonAnswer{QMessageBox::Retry, SystemAnswer::Retry},
                                          ButtonAnswer{QMessageBox::Ignore, SystemAnswer::Ignore}};
constexpr std::array kYesNoCancel = {ButtonAnswer{QMessageBox::Yes, SystemAnswer::Yes},
                                     ButtonAnswer{QMessageBox::No, SystemAnswer::No},
                                     ButtonAnswer{QMessageBox::Cancel, SystemAnswer::Cancel}};
constexpr std::array kYesNo = {ButtonAnswer{QMessageBox::Yes, SystemAnswer::Yes},
                               ButtonAnswer{QMessageBox::No, SystemAnswer::No}};
constexpr std::array kRetryCancel = {ButtonAnswer{QMessageBox::Retry, SystemAnswer::Retry},
                                     ButtonAnswer{QMessageBox::Cancel, SystemAnswer::Cancel}};

// The low four style bits choose the button set; a set the program does not know shows OK alone.
std::span<const ButtonAnswer> ButtonSet(std::uint32_t style) {
    switch (style & 0xFU) {
        case 1:
            return kOkCancel;
        case 2:
            return kAbortRetryIgnore;
        case 3:
            return kYesNoCancel;
        case 4:
            return kYesNo;
        case 5:
            return kRetryCancel;
        default:
            return kOk;
    }
}

QMessageBox::Icon IconOf(std::uint32_t style) {
    switch (style & 0xF0U) {
        case 0x10:
            return QMessageBox::Critical;
        case 0x20:
            return QMessageBox::Question;
        case 0x30:
            return QMessageBox::Warning;
        case 0x40:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// Ctrl+C copies the box's title, message and buttons between lines of dashes, as the system's own
// boxes do on Windows; the end-to-end checks read the message that way too.
class CopyableMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!event->matches(QKeySequence::Copy)) {
            QMessageBox::keyPressEvent(event);
            return;
        }
        const QString rule = QStringLiteral("---------------------------\n");
        QString button_texts;
        for (const QAbstractButton* button : buttons()) {
            button_texts += button->text().remove(QLatin1Char('&')) + QStringLiteral("   ");
        }
        QGuiApplication::clipboard()->setText(rule + windowTitle() + u'\n' + rule + text() + u'\n' +
                                              rule + button_texts + u'\n' + rule);
    }
};

// Only a window of this program may own a box; anything else leaves the box without owner.
QWidget* OwnerWidget(OwnerWindow owner) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window == owner) {
            return window;
        }
    }
    return nullptr;
}

// One box for every message without an owner, made on first use and kept until the application
// quits: the toolkit keeps about 2 KiB for every native window shown, which a fresh box per message
// would add up over thousands of draws.
QMessageBox& UnownedBox() {
    static QPointer<CopyableMessageBox> box;
    if (box.isNull()) {
        box = new CopyableMessageBox();
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, box.data(), [] { delete box; });
    }
    return *box;
}

}  // namespace

int ShowSystemMessageBox(OwnerWindow owner, std::string_view message, std::string_view title,
                         std::uint32_t style) {
    QWidget* const owner_widget = OwnerWidget(owner);
    std::unique_ptr<QMessageBox> owned_box;
    if (owner_widget != nullptr) {
        owned_box = std::make_unique<CopyableMessageBox>(owner_widget);
    }
    QMessageBox& box = owned_box ? *owned_box : UnownedBox();
    box.setIcon(IconOf(style));
    box.setWindowTitle(qt::ToQString(title));
    box.setText(qt::ToQString(message));
    box.setTextFormat(Qt::PlainText);
    // Task-modal and system-modal alike: no other window of the program takes input meanwhile.
    box.setWindowModality(Qt::ApplicationModal);
    const std::span<const ButtonAnswer> buttons = ButtonSet(style);
    QMessageBox::StandardButtons standard_buttons;
    for (const ButtonAnswer& entry : buttons) {
        standard_buttons |= entry.button;
    }
    box.setStandardButtons(standard_buttons);
    const auto default_index = static_cast<std::size_t>((style & 0xF00U) >> 8U);
    box.setDefaultButton(default_index < buttons.size() ? buttons[default_index].button
                                                        : QMessageBox::NoButton);
    box.exec();
    const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    for (const ButtonAnswer& entry : buttons) {
        if (entry.button == clicked) {
            return static_cast<int>(entry.answer);
        }
    }
    return 0;
}

}  // namespace kestavo
