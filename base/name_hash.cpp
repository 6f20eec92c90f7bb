// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/name_hash.h"

#include <random>

namespace norvanta {

uint64_t RandomHashSeed() {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

} // namespace norvanta
