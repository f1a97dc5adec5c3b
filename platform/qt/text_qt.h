// The program's texts are UTF-8; Qt's are QString. These convert at the boundary.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace kestavo::qt {

// The length type of Qt's strings and byte arrays: int in Qt 5, qsizetype in Qt 6.
using QtLength = decltype(QString().size());

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<QtLength>(text.size()));
}

inline std::string ToUtf8(const QString& text) { return text.toStdString(); }

}  // namespace kestavo::qt
