// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the main window's test files share: a fresh sandboxed window per test and short ways to
// reach its controls, cells and settings.

#include "app/gui_test_support.h"
#include "app/list_view.h"
#include "app/main_window.h"
#include "config/language.h"

#include <QAction>
#include <QString>
#include <QTest>
#include <QVariant>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace norvanta::test {

// Runs a real main window inside a fresh sandbox and gives tests short ways to read and drive it.
// Init makes the sandbox, Open builds the window on the sandbox's program folder, and Cleanup
// takes both down. Settings and language files must be written before Open if the window is to
// start with them, which is the order OpenIn follows. The lookups go through the current window,
// so they need Open first.
class MainWindowFixture {
protected:
    std::unique_ptr<WindowSandbox> m_sandbox;
    std::unique_ptr<MainWindow> m_window;

    void Init() { m_sandbox = std::make_unique<WindowSandbox>(); }
    // The window goes first, while the sandbox folders it was opened on still exist.
    void Cleanup() {
        m_window.reset();
        m_sandbox.reset();
    }

    static std::string ReadFileText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteFileText(const std::string& path, const std::string& text) {
        // An output stream does not create folders, so the parents are made here. An existing file
        // is overwritten.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string SettingsPath() const { return m_sandbox->Program / "norvanta.ini"; }

    MainWindow& Open(std::vector<std::string> args = {}) {
        // A second Open in one test builds the new window before the old one is destroyed;
        // references to the old one are dead afterwards.
        m_window = std::make_unique<MainWindow>(
            MainWindow::StartOptions{std::move(args), m_sandbox->Program.Path(), false});
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get())) qWarning("window not exposed");
        return *m_window;
    }
    // Every language file the program ships, from the source tree.
    static std::vector<LanguageInfo> ShippedLanguages() {
        return InstalledLanguages(std::string(NORVANTA_SOURCE_DIR) + "/Language");
    }
    void CopyShippedLanguages() {
        for (const LanguageInfo& shipped : ShippedLanguages())
            WriteFileText(
                m_sandbox->Program / ("Language/" + shipped.Name + ".ini"),
                ReadFileText(std::string(NORVANTA_SOURCE_DIR) + "/Language/" + shipped.Name + ".ini"));
    }
    // The window in a shipped language, its files copied from the source tree.
    MainWindow& OpenIn(const std::string& language, std::vector<std::string> args = {}) {
        CopyShippedLanguages();
        WriteFileText(SettingsPath(), "[Setting]\nLanguage=" + language + "\n");
        return Open(std::move(args));
    }

    template <typename T> T* Find(const char* name) const {
        // A control that is missing or of another type gives null, and the warning names it before
        // a caller uses the pointer.
        T* widget = m_window->findChild<T*>(QString::fromLatin1(name));
        if (!widget) qWarning("no control %s", name);
        return widget;
    }
    QAction* Action(const char* name) const { return Find<QAction>(name); }
    QString Cell(int row, int column) const {
        return m_window->Model()->index(row, column).data(Qt::DisplayRole).toString();
    }
    QVariant CellColor(int row, int column) const {
        return m_window->Model()->index(row, column).data(Qt::ForegroundRole);
    }
};

} // namespace norvanta::test
