// The commands on the system around the program: clipboard (a file's text put on the clipboard)
// and desktop (Wine's desktop made ready), answered by SetClipboard and WaitDesktop.
#pragma once

#include <windows.h>

#include <string>

#include "json_line.h"

namespace kestavo_e2e {

// Puts the UTF-8 text of the file at `path` on the clipboard.
JsonObject SetClipboard(const std::wstring& path);

// Yes once Wine's desktop process has given the desktop its display, within timeout_ms.
JsonObject WaitDesktop(DWORD timeout_ms);

}  // namespace kestavo_e2e
