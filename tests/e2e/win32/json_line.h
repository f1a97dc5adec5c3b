// One JSON object written as one line of UTF-8: the Win32 helper's answer to one command.
#pragma once

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kestavo_e2e {

inline std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

// A JSON string: quotes, backslashes and control characters escaped, the rest as UTF-8.
inline std::string Quoted(const std::wstring& text) {
    std::string out = "\"";
    for (const char byte : Utf8(text)) {
        const auto code = static_cast<unsigned char>(byte);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += byte;
        } else if (code < 0x20) {
            char escaped[8] = {};
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", code);
            out += escaped;
        } else {
            out += byte;
        }
    }
    return out + "\"";
}

// Builds {"name": value, ...} field by field; values are given already as JSON text.
class JsonObject {
public:
    JsonObject& Raw(const char* name, const std::string& json) {
        body_ += std::string(body_.empty() ? "" : ", ") + "\"" + name + "\": " + json;
        return *this;
    }
    JsonObject& Text(const char* name, const std::wstring& value) {
        return Raw(name, Quoted(value));
    }
    // null for a text not known, as of a window too busy to answer
    JsonObject& TextOrNull(const char* name, const std::optional<std::wstring>& value) {
        return Raw(name, value ? Quoted(*value) : "null");
    }
    JsonObject& Number(const char* name, long long value) {
        return Raw(name, std::to_string(value));
    }
    JsonObject& Flag(const char* name, bool value) { return Raw(name, value ? "true" : "false"); }
    JsonObject& Texts(const char* name, const std::vector<std::wstring>& values) {
        std::string list;
        for (const std::wstring& value : values) {
            list += (list.empty() ? "" : ", ") + Quoted(value);
        }
        return Raw(name, "[" + list + "]");
    }
    JsonObject& Objects(const char* name, const std::vector<JsonObject>& values) {
        std::string list;
        for (const JsonObject& value : values) {
            list += (list.empty() ? "" : ", ") + value.Json();
        }
        return Raw(name, "[" + list + "]");
    }
    [[nodiscard]] std::string Json() const { return "{" + body_ + "}"; }

private:
    std::string body_;
};

}  // namespace kestavo_e2e
