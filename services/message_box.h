// The program's modal message box: its default title, its modality, and the button that closed it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestavo {

// Style bits as the system's message box takes them, since callers pass the style word straight
// through: the low four bits choose the button set (0 is one OK button), the next four the icon,
// the next four the default button, and these two the modality.
inline constexpr std::uint32_t kMessageBoxOk = 0x0000;
inline constexpr std::uint32_t kMessageBoxSystemModal = 0x1000;
inline constexpr std::uint32_t kMessageBoxTaskModal = 0x2000;

inline constexpr std::string_view kDefaultMessageTitle = "信息：";

// The button that closed a box, as the program reports it.
enum class ButtonCode : std::int32_t {
    Ok = 0,
    Cancel = 1,
    Abort = 2,
    Retry = 3,
    Ignore = 4,
    Yes = 5,
    No = 6
};

// The answers of the system's message box (the Windows IDOK to IDNO values).
enum class SystemAnswer : int {
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7
};

// A window of the program that owns a box; nullptr for none.
using OwnerWindow = const void*;

// Shows the message and waits until the user closes the box. Without a title the box is titled
// kDefaultMessageTitle; unless the system-modal bit is set, the box is task-modal.
ButtonCode ShowMessage(std::string_view message, std::uint32_t style = kMessageBoxOk,
                       std::optional<std::string_view> title = std::nullopt,
                       OwnerWindow owner = nullptr);

// Provided by the platform: shows the system's modal box with these exact arguments (texts UTF-8),
// waits until it closes and returns the system's answer (a SystemAnswer value, or anything else).
int ShowSystemMessageBox(OwnerWindow owner, std::string_view message, std::string_view title,
                         std::uint32_t style);

}  // namespace kestavo
