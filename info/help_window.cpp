// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/help_window.h"

#include "config/language.h"
#include "config/settings_file.h"
#include "info/help_text.h"
#include "platform/file_system.h"
#include "widgets/accessible_names.h"
#include "widgets/modal_window.h"
#include "widgets/qt_text.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace norvanta {

// Shows a read-only help text that suits the window's language, provided its digest is the
// expected one. HelpTextFor picks a text together with its digest, and the shorter constructors
// hand both on to the last one. FormCreate empties the memo; at each show FormShow compares
// digests and fills it only on a match. This function gives the MD5 as lower-case hex, or an empty
// string when an OpenSSL step fails.
std::string HelpTextDigest(std::string_view bytes) {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return {};
    constexpr size_t kBlock = 4096;
    // Feeding the bytes in blocks gives the same digest as one call: 5000 bytes go in as 4096 and
    // then 904. Empty input skips the loop and still gets the valid digest of no bytes.
    for (size_t offset = 0; offset < bytes.size(); offset += kBlock) {
        const size_t length = std::min(kBlock, bytes.size() - offset);
        if (EVP_DigestUpdate(context.get(), bytes.data() + offset, length) != 1) return {};
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &digestLength) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < digestLength; ++i) {
        // The high half of the byte comes first, so 0xAF becomes "af" and the 16 bytes of an MD5
        // become 32 characters.
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0x0f];
    }
    return text;
}

// A language whose file is absent gets the built-in help, not the English one; English is for
// languages that have a file but no help text of their own.
HelpTextChoice HelpTextFor(std::string_view languageName) {
    // The built-in texts are Chinese, and so is their help.
    if (languageName.empty() || languageName == kBuiltInLanguageName || languageName == "CNS" ||
        !FileExists(LanguageFilePath(languageName)))
        return {kHelpText, kHelpTextMd5};
    // The wanted language is the outer loop, so its own entry wins even if the ENG entry stands
    // earlier in the table.
    for (std::string_view wanted : {languageName, std::string_view("ENG")})
        for (const TranslatedHelpText& help : kTranslatedHelpTexts)
            if (help.Language == wanted) return {help.Text, help.Md5};
    // Reached only when the table has neither the language nor ENG.
    return {kHelpText, kHelpTextMd5};
}

HelpWindow::HelpWindow(QWidget* parent)
    : HelpWindow(HelpTextFor(LanguageNameForMainWindow(SettingsFilePath())), parent) {}

HelpWindow::HelpWindow(HelpTextChoice help, QWidget* parent) : HelpWindow(help.Text, help.Md5, parent) {}

HelpWindow::HelpWindow(std::string_view text, std::string_view expectedDigest, QWidget* parent)
    : QDialog(parent), m_text(text), m_expectedDigest(expectedDigest) {
    setObjectName(QStringLiteral("FormHelp"));
    // Titled as its menu entry, in the language of the window.
    setWindowTitle(ToQ(WithoutMnemonic(ReadLanguageText(
        "MenuHelp", LanguageFilePath(LanguageNameForMainWindow(SettingsFilePath())), "帮助"))));
    resize(688, 480);
    m_memo1 = new QPlainTextEdit(this);
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    m_memo1->setReadOnly(true);
    m_memo1->setFrameShape(QFrame::NoFrame);
    SetAccessibleNames(*this,
                       LanguageFileLookup(LanguageFilePath(LanguageNameForMainWindow(SettingsFilePath()))),
                       {{"Memo1", texts::kAccessibleHelpText}});
    m_memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont font = m_memo1->font();
    font.setPixelSize(14);
    m_memo1->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_memo1);
    // Must follow the creation of the memo, which FormCreate clears.
    FormCreate();
}

void HelpWindow::FormCreate() {
    m_memo1->clear();
    // Changing a window flag hides a window that is already visible, so this belongs in
    // construction, before the first show.
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
}

void HelpWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnScreen(*this);
    FormShow();
}

void HelpWindow::FormShow() {
    // On a mismatch the memo keeps what it had, which is nothing after FormCreate. The digest
    // covers every byte, the byte-order mark included, so the mark may be removed only after this
    // check.
    if (HelpTextDigest(m_text) != m_expectedDigest) return;
    // Works on a separate view: shortening m_text itself would make the digest differ at the next
    // show.
    std::string_view text = m_text;
    // The byte-order mark marks the encoding; it is not part of the text shown.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    m_memo1->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace norvanta
