// The main window's controls as the commands see them: addressed by name, texts in UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestavo {

// The ten controls by their names in the window description.
inline constexpr std::string_view kResultLabel = "标签1";
inline constexpr std::string_view kResultBox = "编辑框1";
inline constexpr std::string_view kBlockedNumberLabel = "标签2";
inline constexpr std::string_view kBlockedNumberBox = "编辑框2";
inline constexpr std::string_view kFirstNumberLabel = "标签3";
inline constexpr std::string_view kFirstNumberBox = "编辑框3";
inline constexpr std::string_view kLastNumberLabel = "标签4";
inline constexpr std::string_view kLastNumberBox = "编辑框4";
inline constexpr std::string_view kDrawButton = "按钮1";
inline constexpr std::string_view kClearButton = "按钮2";

// Provided by the platform, on the controls of the open main window.

// A copy of everything the control holds now, hidden or not; empty when it holds nothing.
std::string ReadText(std::string_view control);
// Replaces the control's whole content; an empty text empties it.
void WriteText(std::string_view control, std::string_view text);
// Hides the control for 0 and shows it for any other value; its content and the focus stay.
void SetVisible(std::string_view control, std::int32_t visible);

}  // namespace kestavo
