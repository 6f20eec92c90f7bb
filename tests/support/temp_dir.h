// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace norvanta::test {

// A fresh folder under the system's temporary folder, deleted with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Full path of a name inside the folder.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    // Creates a file (and its parent folders) with the given content; returns its full path.
    std::string WriteFile(const std::string& name, const std::string& content = {}) const;
    std::string MakeDir(const std::string& name) const;

private:
    std::string m_path;
};

std::string ReadWholeFile(const std::string& path);
bool Exists(const std::string& path);

} // namespace norvanta::test
