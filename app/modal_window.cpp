/*
 * Runs a dialog modally: through one process-wide hook if that is set, whose result is returned,
 * else through the dialog's own exec.
 */
#include "app/modal_window.h"

#include <QDialog>

#include <utility>

namespace norvanta {

namespace {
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

} // namespace norvanta
