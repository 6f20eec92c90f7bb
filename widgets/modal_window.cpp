// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/modal_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <QDialog>

#include <utility>

namespace norvanta {

namespace {
// Both static methods reach the one hook through this reference; it is built on first use and
// starts empty.
ModalWindow::Hook& CurrentHook() {
    static ModalWindow::Hook hook;
    return hook;
}
} // namespace

int ModalWindow::Exec(QDialog& dialog) {
    if (const Hook& hook = CurrentHook()) return hook(dialog);
    return dialog.exec();
}

void ModalWindow::SetHook(Hook hook) {
    CurrentHook() = std::move(hook);
}

void CenterOnScreen(QWidget& window) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame includes the title bar, and move() takes the frame's corner: 400x300 on a
        // 1000x800 area at 0,0 goes to 300,250.
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

} // namespace norvanta
