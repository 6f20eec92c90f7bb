// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace norvanta::test {

// While it lives, the names inside one folder behave as on vfat: a name finds an entry whatever
// the letter case of either, and a rename never replaces such an entry. Only one at a time.
class CaseInsensitiveFolder {
public:
    // `folder` without a trailing slash.
    explicit CaseInsensitiveFolder(const std::string& folder);
    ~CaseInsensitiveFolder() { End(); }
    CaseInsensitiveFolder(const CaseInsensitiveFolder&) = delete;
    CaseInsensitiveFolder& operator=(const CaseInsensitiveFolder&) = delete;

    // Back to the real behaviour before the end of the scope.
    void End();
};

} // namespace norvanta::test
