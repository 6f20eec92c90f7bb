// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/dialogs.h"
#include "platform/program_location.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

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

// Points the user's state folder, where the run journals go, into a test's folder for one scope.
class StateFolderScope {
public:
    explicit StateFolderScope(const std::string& folder)
        : m_saved(qgetenv("XDG_STATE_HOME")), m_had(qEnvironmentVariableIsSet("XDG_STATE_HOME")) {
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(folder));
    }
    ~StateFolderScope() {
        if (m_had)
            qputenv("XDG_STATE_HOME", m_saved);
        else
            qunsetenv("XDG_STATE_HOME");
    }
    StateFolderScope(const StateFolderScope&) = delete;
    StateFolderScope& operator=(const StateFolderScope&) = delete;

private:
    QByteArray m_saved;
    bool m_had;
};

// Where a window under test lives: the program's folder (settings, Language/) that the program
// path points into, the run journals' state folder inside it, and a folder for the files to
// rename. Message boxes answer Ok unless a test says otherwise.
class WindowSandbox {
public:
    WindowSandbox() : m_state(Program / "state") {
        SetProgramPathForTesting(Program / "norvanta");
        MessageBox::SetAutoAnswer(QMessageBox::Ok);
    }
    ~WindowSandbox() {
        MessageBox::SetAutoAnswer(std::nullopt);
        SetProgramPathForTesting({});
    }
    WindowSandbox(const WindowSandbox&) = delete;
    WindowSandbox& operator=(const WindowSandbox&) = delete;

    GuiTempDir Program;
    GuiTempDir Files;

private:
    StateFolderScope m_state;
};

} // namespace norvanta::test
