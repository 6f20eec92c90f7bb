// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/version.h"

namespace norvanta {

std::string_view ProgramVersion() {
    // Set on this file alone, so a new version rebuilds one file.
    return NORVANTA_VERSION;
}

} // namespace norvanta
