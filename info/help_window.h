// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The help window, which shows the help text of the interface language.

#include <QDialog>

#include <string>
#include <string_view>

class QPlainTextEdit;

namespace norvanta {

// MD5 of the bytes as 32 lower-case hexadecimal characters, read in blocks of 4096 bytes;
// empty when the digest cannot be computed.
std::string HelpTextDigest(std::string_view bytes);

// The help text for the language in force and its digest: the Chinese one for the built-in texts
// (no language file), else the language file's own, else the English one.
struct HelpTextChoice {
    std::string_view Text;
    std::string_view Md5;
};
HelpTextChoice HelpTextFor(std::string_view languageName);

// The help window (TFormHelp): the built-in user guide, shown only when its digest is right.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    explicit HelpWindow(HelpTextChoice help, QWidget* parent = nullptr);
    // Another text and digest, for tests of the check.
    HelpWindow(std::string_view text, std::string_view expectedDigest, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();

    std::string m_text;
    std::string m_expectedDigest;
    QPlainTextEdit* m_memo1 = nullptr;
};

} // namespace norvanta
