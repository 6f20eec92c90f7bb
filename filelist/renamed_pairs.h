// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// RenamedPairs: a run's (where the file was, where it is now) of every row, in one text block.
// A million rows' pairs as strings cost about three times their text; here each row costs its
// two paths and one offset, and a copy (the list keeping the run's record) shares the block.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norvanta {

struct RenamedPair {
    std::string OldPath;
    std::string NewPath;
    bool operator==(const RenamedPair&) const = default;
};

// One row of a RenamedPairs: valid while the pairs it came from are neither changed nor gone.
struct RenamedPairView {
    std::string_view OldPath;
    std::string_view NewPath;
    bool operator==(const RenamedPairView&) const = default;
    bool operator==(const RenamedPair& pair) const {
        return OldPath == pair.OldPath && NewPath == pair.NewPath;
    }
    explicit operator RenamedPair() const { return {std::string(OldPath), std::string(NewPath)}; }
};

class RenamedPairs {
public:
    RenamedPairs() = default;
    RenamedPairs(std::initializer_list<RenamedPair> pairs);
    RenamedPairs(const std::vector<RenamedPair>& pairs);

    size_t size() const { return m_store ? m_store->Starts.size() : 0; }
    bool empty() const { return size() == 0; }
    RenamedPairView operator[](size_t row) const;

    // Room for this many more rows and about `textBytes` of their paths.
    void reserve(size_t rows, size_t textBytes = 0);
    void push_back(std::string_view oldPath, std::string_view newPath);
    void push_back(const RenamedPair& pair) { push_back(pair.OldPath, pair.NewPath); }
    void clear() { m_store.reset(); }
    // Every pair the other way round: what an undo leaves.
    RenamedPairs Reversed() const;

    class const_iterator {
    public:
        using value_type = RenamedPairView;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const RenamedPairs* pairs, size_t row) : m_pairs(pairs), m_row(row) {}
        RenamedPairView operator*() const { return (*m_pairs)[m_row]; }
        const_iterator& operator++() {
            ++m_row;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++m_row;
            return was;
        }
        bool operator==(const const_iterator& other) const { return m_row == other.m_row; }

    private:
        const RenamedPairs* m_pairs = nullptr;
        size_t m_row = 0;
    };
    using iterator = const_iterator;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    bool operator==(const RenamedPairs& other) const;
    bool operator==(const std::vector<RenamedPair>& pairs) const;

private:
    // Each row: old path, '\0', new path, '\0', from Starts[row] on.
    struct Store {
        std::string Text;
        std::vector<size_t> Starts;
    };
    // The block to add to: copied first while another copy still shares it.
    Store& Own();

    std::shared_ptr<Store> m_store;
};

} // namespace norvanta
