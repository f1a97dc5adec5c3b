// The program's message box on top of the system's: default title, modality, answer mapping.
#include "services/message_box.h"

namespace kestavo {

ButtonCode ShowMessage(std::string_view message, std::uint32_t style,
                       std::optional<std::string_view> title, OwnerWindow owner) {
    if ((style & kMessageBoxSystemModal) == 0) {
        style |= kMessageBoxTaskModal;
    }
    const int answer =
        ShowSystemMessageBox(owner, message, title.value_or(kDefaultMessageTitle), style);
    const bool known = answer >= static_cast<int>(SystemAnswer::Ok) &&
                       answer <= static_cast<int>(SystemAnswer::No);
    return known ? static_cast<ButtonCode>(answer - static_cast<int>(SystemAnswer::Ok))
                 : ButtonCode::Ok;
}

}  // namespace kestavo
