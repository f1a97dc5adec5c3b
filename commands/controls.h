// The main window's controls as the commands see them: addressed by name, texts in UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestavo {

// The controls the commands work on, named as in the window description.
inline constexpr std::string_view kResultBox = "编辑框1";
inline constexpr std::string_view kBlockedNumberBox = "编辑框2";
inline constexpr std::string_view kBlockedNumberLabel = "标签2";
inline constexpr std::string_view kFirstNumberBox = "编辑框3";
inline constexpr std::string_view kLastNumberBox = "编辑框4";

// Provided by the platform, on the controls of the open main window.

// A copy of everything the control holds now, hidden or not; empty when it holds nothing.
std::string ReadText(std::string_view control);
// Replaces the control's whole content; an empty text empties it.
void WriteText(std::string_view control, std::string_view text);
// Hides the control for 0 and shows it for any other value; its content and the focus stay.
void SetVisible(std::string_view control, std::int32_t visible);

}  // namespace kestavo
