// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// HashName: the seeded 64-bit hash of names that the planner, the folder view and the list's
// indexes look names up by.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace norvanta {

uint64_t RandomHashSeed();
// A random value per process, so that names chosen to collide in the tables of one run cannot be
// prepared ahead.
inline uint64_t NameHashSeed() {
    static const uint64_t seed = RandomHashSeed();
    return seed;
}

// A fast hash of file names and paths for open-addressing tables (millions per plan): eight
// bytes a step, inlined.
__extension__ using NameHashWide = unsigned __int128;

inline uint64_t HashName(std::string_view text, uint64_t seed = NameHashSeed()) {
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    const auto mix = [](uint64_t a, uint64_t b) {
        const NameHashWide product = static_cast<NameHashWide>(a) * b;
        return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
    };
    uint64_t hash = seed ^ (text.size() * kMultiplier);
    const char* p = text.data();
    size_t left = text.size();
    for (; left >= 8; p += 8, left -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        hash = mix(hash ^ word, kMultiplier);
    }
    uint64_t tail = 0;
    if (left >= 4) {
        uint32_t low;
        uint32_t high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + left - 4, 4);
        tail = low | (static_cast<uint64_t>(high) << 32);
    } else if (left > 0) {
        tail = static_cast<uint64_t>(static_cast<unsigned char>(p[0])) |
               static_cast<uint64_t>(static_cast<unsigned char>(p[left / 2])) << 8 |
               static_cast<uint64_t>(static_cast<unsigned char>(p[left - 1])) << 16;
    }
    hash = mix(hash ^ tail, kMultiplier);
    return mix(hash, 0xBF58476D1CE4E5B9ull ^ seed);
}

} // namespace norvanta
