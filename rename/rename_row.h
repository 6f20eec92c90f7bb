// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// RenameRow: one row handed to a rename run or a preview (its path, check mark and hand-given
// name), as the window's list and the CLI build them.

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// A row's full path in 16 bytes: a copy of its own, or (RowPath::View) a view of text that
// outlives the row, such as the list's, so that a million rows do not copy a million paths.
class RowPath {
public:
    RowPath() = default;
    RowPath(std::string_view path) { Own(path); }
    RowPath(const std::string& path) : RowPath(std::string_view(path)) {}
    RowPath(const char* path) : RowPath(std::string_view(path)) {}
    // Text that must stay where it is while this path (or a copy of it) is in use.
    static RowPath View(std::string_view text) {
        RowPath path;
        path.m_data = text.data();
        path.m_size = static_cast<uint32_t>(text.size());
        return path;
    }
    RowPath(const RowPath& other) {
        if (other.m_owned)
            Own(other);
        else
            ViewOf(other);
    }
    RowPath(RowPath&& other) noexcept { Take(other); }
    RowPath& operator=(const RowPath& other) {
        if (this != &other) *this = RowPath(other);
        return *this;
    }
    RowPath& operator=(RowPath&& other) noexcept {
        if (this != &other) {
            Free();
            Take(other);
        }
        return *this;
    }
    ~RowPath() { Free(); }

    operator std::string_view() const { return {m_data, m_size}; }
    std::string_view View() const { return {m_data, m_size}; }
    std::string String() const { return std::string(View()); }
    const char* data() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::string_view substr(size_t from, size_t count = std::string_view::npos) const {
        return View().substr(from, count);
    }
    friend bool operator==(const RowPath& a, std::string_view b) { return a.View() == b; }
    friend std::string operator+(const RowPath& a, std::string_view b) { return a.String().append(b); }
    friend std::string operator+(std::string a, const RowPath& b) { return a.append(b.View()); }

private:
    void Own(std::string_view text) {
        char* copy = new char[text.size() + 1];
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
        m_data = copy;
        m_size = static_cast<uint32_t>(text.size());
        m_owned = true;
    }
    void ViewOf(const RowPath& other) {
        m_data = other.m_data;
        m_size = other.m_size;
    }
    void Take(RowPath& other) {
        ViewOf(other);
        m_owned = std::exchange(other.m_owned, false);
        other.m_data = nullptr;
        other.m_size = 0;
    }
    void Free() {
        if (m_owned) delete[] m_data;
        m_owned = false;
    }

    const char* m_data = nullptr;
    uint32_t m_size = 0;
    bool m_owned = false;
};

// One row of a rename run.
struct RenameRow {
    RowPath Path;
    bool Checked = true;
    OptionalName CustomName; // the hand-given name, used instead of the computed one
};

} // namespace norvanta
