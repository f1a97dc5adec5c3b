// The read-back protocol's lines: a command read from standard input and cut into its fields, an
// answer written as one JSON line, and the refusal every command may answer.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "json_line.h"

namespace kestavo_e2e {

// One line of standard input without its line end, as UTF-16; false at the end of the input.
bool ReadCommandLine(std::wstring& line);

// A command's fields, separated by tabs on its line.
std::vector<std::wstring> SplitTabs(const std::wstring& line);

// `line` and a line end on standard output.
void WriteLine(const std::string& line);

// {"ok": false, "reason": reason}
JsonObject Refusal(const std::wstring& reason);

// A number as text, for a refusal's reason.
std::wstring Number(long long value);

}  // namespace kestavo_e2e
