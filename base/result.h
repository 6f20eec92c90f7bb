// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Result<T> and Error: what core functions return instead of throwing across module borders.

#include <cstring>
#include <expected>
#include <string>
#include <utility>

namespace norvanta {

// Why an operation failed: the errno value when the system refused (0 otherwise) and a complete
// message for the user.
struct Error {
    int Code = 0;
    std::string Message;
};

// The one result shape of the core: a value, or the error that prevented it.
template <typename T = void> using Result = std::expected<T, Error>;

inline std::unexpected<Error> Fail(int code, std::string message) {
    return std::unexpected<Error>(Error{code, std::move(message)});
}

// A failure on a file: the errno value and "path: reason".
inline std::unexpected<Error> FailOn(const std::string& path, int code) {
    return Fail(code, path + ": " + std::strerror(code));
}

} // namespace norvanta
