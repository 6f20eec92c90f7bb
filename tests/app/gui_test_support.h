#pragma once

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>

namespace norvanta::test {

// A fresh folder that is deleted with everything in it on destruction.
class GuiTempDir {
public:
    GuiTempDir() : m_path(m_dir.path().toStdString()) {}
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    // Creates a file (and its parent folders) with the given content; returns its full path.
    std::string WriteFile(const std::string& name, const std::string& content = {}) const {
        const std::string path = *this / name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

private:
    QTemporaryDir m_dir;
    std::string m_path;
};

} // namespace norvanta::test
