// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// ModalWindow: dialogs shown modally, with the hook that lets tests answer them.

#include <functional>

class QDialog;
class QWidget;

namespace norvanta {

// Shows a window modally, with a seam: while a test hook is set, the hook gets the window
// instead (it may show it, work its controls and return a result) and nothing blocks.
class ModalWindow {
public:
    using Hook = std::function<int(QDialog&)>;
    static int Exec(QDialog& dialog);
    // An empty hook goes back to real modal showing.
    static void SetHook(Hook hook);
};

// Centres a window on the primary screen's available area.
void CenterOnScreen(QWidget& window);

} // namespace norvanta
