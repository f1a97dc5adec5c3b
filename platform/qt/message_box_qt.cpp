// The system's modal message box on Qt: a QMessageBox for the Windows style bits and answers.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <array>
#include <cstddef>
#include <span>

#include "platform/qt/text_qt.h"
#include "services/message_box.h"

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

}  // namespace

int ShowSystemMessageBox(OwnerWindow owner, std::string_view message, std::string_view title,
                         std::uint32_t style) {
    QMessageBox box(IconOf(style), qt::ToQString(title), qt::ToQString(message),
                    QMessageBox::NoButton, OwnerWidget(owner));
    box.setTextFormat(Qt::PlainText);
    // Task-modal and system-modal alike: no other window of the program takes input meanwhile.
    box.setWindowModality(Qt::ApplicationModal);
    const std::span<const ButtonAnswer> buttons = ButtonSet(style);
    for (const ButtonAnswer& entry : buttons) {
        box.addButton(entry.button);
    }
    const auto default_index = static_cast<std::size_t>((style & 0xF00U) >> 8U);
    if (default_index < buttons.size()) {
        box.setDefaultButton(buttons[default_index].button);
    }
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
