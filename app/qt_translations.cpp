// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_translations.h"

#include "config/language.h"
#include "widgets/qt_text.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace norvanta {

// Swaps the application's installed Qt translator for the one that fits the given language,
// holding it in a static so that it outlives the call.
bool LoadQtTranslations(const std::string& languageName) {
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const std::string locale = QtLocaleOfLanguage(languageName);
    if (locale.empty()) return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(ToQ(locale)), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // Qt does not take ownership of an installed translator, so the static must keep it alive; an
    // early return above leaves none from here installed.
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

} // namespace norvanta
