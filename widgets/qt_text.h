// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Conversions between the core's UTF-8 texts and QString.

#include <QString>

#include <string>
#include <string_view>

namespace norvanta {

// Core texts are UTF-8; file names may hold invalid bytes, which only the display loses.
inline QString ToQ(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToStd(const QString& text) {
    return text.toStdString();
}
// A built-in text written in the source (UTF-8).
inline QString U(const char* text) {
    return QString::fromUtf8(text);
}
// A path from a Qt source (dialog, drop) back to the file system's bytes.
inline std::string ToPath(const QString& path) {
    const QByteArray bytes = path.toLocal8Bit();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace norvanta
