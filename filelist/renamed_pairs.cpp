// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/renamed_pairs.h"

#include <cstring>

namespace norvanta {

// Keeps pairs of paths in one text block with one offset per row, and hands rows back as views
// into that block. Copies share the block; additions go through push_back or reserve and so
// through Own, which first gives this object a block of its own. Reading uses the shared block
// directly, so a view can dangle once its object grows or is cleared.
RenamedPairs::RenamedPairs(std::initializer_list<RenamedPair> pairs) {
    for (const RenamedPair& pair : pairs)
        push_back(pair);
}

RenamedPairs::RenamedPairs(const std::vector<RenamedPair>& pairs) {
    reserve(pairs.size());
    for (const RenamedPair& pair : pairs)
        push_back(pair);
}

// The row must be below size(): nothing checks it here, and an empty object may have no block at
// all.
RenamedPairView RenamedPairs::operator[](size_t row) const {
    const Store& store = *m_store;
    const size_t start = store.Starts[row];
    const size_t end = row + 1 < store.Starts.size() ? store.Starts[row + 1] : store.Text.size();
    const char* text = store.Text.data() + start;
    // Paths hold no NUL byte, so the first one ends the old path.
    const size_t oldSize = std::strlen(text);
    // The 2 is the pair of NUL bytes. For "a" and "bc" the row takes 5 bytes and oldSize is 1, so
    // the new path's length is 5 - 1 - 2 = 2.
    return {std::string_view(text, oldSize), std::string_view(text + oldSize + 1, end - start - oldSize - 2)};
}

RenamedPairs::Store& RenamedPairs::Own() {
    if (!m_store)
        m_store = std::make_shared<Store>();
    else if (m_store.use_count() > 1)
        m_store = std::make_shared<Store>(*m_store);
    return *m_store;
}

void RenamedPairs::reserve(size_t rows, size_t textBytes) {
    Store& store = Own();
    store.Starts.reserve(store.Starts.size() + rows);
    if (textBytes != 0) store.Text.reserve(store.Text.size() + textBytes);
}

void RenamedPairs::push_back(std::string_view oldPath, std::string_view newPath) {
    Store& store = Own();
    // Recorded before the text grows, since the old length is where this row begins.
    store.Starts.push_back(store.Text.size());
    store.Text.append(oldPath);
    store.Text.push_back('\0');
    store.Text.append(newPath);
    store.Text.push_back('\0');
}

RenamedPairs RenamedPairs::Reversed() const {
    RenamedPairs reversed;
    if (empty()) return reversed;
    reversed.reserve(size(), m_store->Text.size());
    for (const RenamedPairView pair : *this)
        reversed.push_back(pair.NewPath, pair.OldPath);
    return reversed;
}

bool RenamedPairs::operator==(const RenamedPairs& other) const {
    if (size() != other.size()) return false;
    // Sizes are equal by now, so this also covers two empty objects, either of which may have a
    // null block.
    if (empty() || m_store == other.m_store) return true;
    return m_store->Text == other.m_store->Text && m_store->Starts == other.m_store->Starts;
}

bool RenamedPairs::operator==(const std::vector<RenamedPair>& pairs) const {
    if (size() != pairs.size()) return false;
    for (size_t i = 0; i < pairs.size(); ++i)
        if (!((*this)[i] == pairs[i])) return false;
    return true;
}

} // namespace norvanta
