// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// RenameRow: one row handed to a rename run or a preview (its path, check mark and hand-given
// name), as the window's list and the CLI build them.

#include <memory>
#include <optional>
#include <string>

namespace norvanta {

// A name that may be missing, in the room of one pointer: most rows of a big list have none,
// and std::optional would spend 40 bytes on each of them.
class OptionalName {
public:
    OptionalName() = default;
    OptionalName(std::nullopt_t) {}
    OptionalName(std::string name) : m_name(std::make_unique<std::string>(std::move(name))) {}
    OptionalName(const char* name) : OptionalName(std::string(name)) {}
    OptionalName(const OptionalName& other)
        : m_name(other.m_name ? std::make_unique<std::string>(*other.m_name) : nullptr) {}
    OptionalName(OptionalName&&) noexcept = default;
    OptionalName& operator=(const OptionalName& other) { return *this = OptionalName(other); }
    OptionalName& operator=(OptionalName&&) noexcept = default;

    explicit operator bool() const { return m_name != nullptr; }
    const std::string& operator*() const { return *m_name; }
    const std::string* operator->() const { return m_name.get(); }

private:
    std::unique_ptr<std::string> m_name;
};

// One row of a rename run.
struct RenameRow {
    std::string Path;
    bool Checked = true;
    OptionalName CustomName; // the hand-given name, used instead of the computed one
};

} // namespace norvanta
