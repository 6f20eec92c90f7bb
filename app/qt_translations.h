// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Qt's own translations for the interface language.

#include <string>

namespace norvanta {

// Puts Qt's own texts (message box buttons, file dialogs) into the interface language: the
// translations of Qt's base module for the language's locale, replacing any loaded before.
// False when the language needs none or Qt's translations are not installed.
bool LoadQtTranslations(const std::string& languageName);

} // namespace norvanta
