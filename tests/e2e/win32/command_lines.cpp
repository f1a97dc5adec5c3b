// The read-back protocol's lines: reading a command, writing its answer, refusing it.
#include "command_lines.h"

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "json_line.h"

namespace kestavo_e2e {

// Reads one byte at a time, so nothing past this line's end is consumed and the next call starts
// at the next command.
bool ReadCommandLine(std::wstring& line) {
    std::string bytes;
    char byte = 0;
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr) != FALSE &&
           read == 1) {
        if (byte == '\n') {
            break;
        }
        bytes += byte;
    }
    // The input's end counts only when nothing was gathered: a last line without a line end is
    // still returned, and an empty line is true with empty text.
    if (read != 1 && bytes.empty()) {
        return false;
    }
    if (!bytes.empty() && bytes.back() == '\r') {
        bytes.pop_back();
    }
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    line.assign(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), line.data(),
                        size);
    return true;
}

// Gives at least one field, even for an empty line, so the caller may read the first unchecked.
// Empty fields are kept: "7", tab, tab, "x" gives "7", "" and "x".
std::vector<std::wstring> SplitTabs(const std::wstring& line) {
    std::vector<std::wstring> fields;
    std::wstring::size_type start = 0;
    for (;;) {
        const std::wstring::size_type tab = line.find(L'\t', start);
        // In the last field `tab` is npos, and substr cuts the huge count to what is left.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::wstring::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

void WriteLine(const std::string& line) {
    const std::string bytes = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

JsonObject Refusal(const std::wstring& reason) {
    JsonObject answer;
    answer.Flag("ok", false).Text("reason", reason);
    return answer;
}

std::wstring Number(long long value) { return std::to_wstring(value); }

}  // namespace kestavo_e2e
