// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// HashSlots: an open-addressing table of 32-bit ids by 64-bit hash, for the planner's and the
// folder view's look-ups of names among millions.

#include "base/large_table.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace norvanta {

// Ids by 64-bit hash, open addressing; the caller tells which stored id is the one it looks for.
class HashSlots {
public:
    static constexpr uint32_t kNone = UINT32_MAX;
    // Room for `count` inserts.
    void Reserve(size_t count) {
        // Filled to between a third and two thirds: short probes, and big tables stay small.
        size_t capacity = std::bit_ceil(count + count / 2 + 2);
        m_slots.assign(capacity, Slot{0, kNone});
        m_mask = capacity - 1;
    }
    void Insert(uint64_t hash, uint32_t id) {
        size_t i = Home(hash);
        while (m_slots[i].Id != kNone)
            i = (i + 1) & m_mask;
        m_slots[i] = Slot{static_cast<uint32_t>(hash >> 32), id};
    }
    // Asks for the slot a look-up of `hash` starts at, ahead of the look-up.
    void Prefetch(uint64_t hash) const {
        if (!m_slots.empty()) __builtin_prefetch(&m_slots[Home(hash)]);
    }
    // The first id stored under the hash's tag, without asking whether it is the one: a guess
    // good enough to fetch what a Find will compare.
    uint32_t Guess(uint64_t hash) const {
        if (m_slots.empty()) return kNone;
        for (size_t i = Home(hash);; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.Id == kNone || slot.Hash == static_cast<uint32_t>(hash >> 32)) return slot.Id;
        }
    }
    template <typename Match> uint32_t Find(uint64_t hash, Match match) const {
        if (m_slots.empty()) return kNone;
        for (size_t i = Home(hash);; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.Id == kNone) return kNone;
            if (slot.Hash == static_cast<uint32_t>(hash >> 32) && match(slot.Id)) return slot.Id;
        }
    }

    // Takes `id`, stored under `hash`, out again. The slots after it move up where their look-ups
    // would otherwise stop at the gap, so the table needs no marks of taken-out ids and does not
    // fill up with them.
    void Remove(uint64_t hash, uint32_t id) {
        if (m_slots.empty()) return;
        size_t gap = Home(hash);
        for (; m_slots[gap].Id != id; gap = (gap + 1) & m_mask)
            if (m_slots[gap].Id == kNone) return;
        for (size_t j = (gap + 1) & m_mask; m_slots[j].Id != kNone; j = (j + 1) & m_mask) {
            // The slot may fill the gap when the gap lies between its home and where it is.
            const size_t home = m_slots[j].Hash & m_mask;
            if (((j - home) & m_mask) >= ((j - gap) & m_mask)) {
                m_slots[gap] = m_slots[j];
                gap = j;
            }
        }
        m_slots[gap] = Slot{0, kNone};
    }

private:
    // A slot's place comes from the part of the hash it keeps, so that Remove can tell where
    // each kept id belongs.
    size_t Home(uint64_t hash) const { return static_cast<uint32_t>(hash >> 32) & m_mask; }

    struct Slot {
        uint32_t Hash;
        uint32_t Id;
    };
    std::vector<Slot, LargeTableAllocator<Slot>> m_slots;
    size_t m_mask = 0;
};

} // namespace norvanta
