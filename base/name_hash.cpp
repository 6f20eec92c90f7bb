// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/name_hash.h"

#include <random>
#include <sys/random.h>

namespace norvanta {

uint64_t RandomHashSeed() {
    // Asked of the kernel: a std::random_device costs more to set up than a short command takes.
    uint64_t seed = 0;
    if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof seed)) return seed;
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

} // namespace norvanta
