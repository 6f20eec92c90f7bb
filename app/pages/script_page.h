#pragma once

#include "app/pages/option_page.h"

class QPlainTextEdit;

namespace norvanta {

// Page "脚本模式": kept hidden; its text travels with the profiles.
class ScriptPage : public OptionPage {
    Q_OBJECT
public:
    explicit ScriptPage(QTabWidget* pages);

    // A reset keeps the script.
    void Reset(const Profile& defaults) override;
    void ClearScript();

private:
    QPlainTextEdit* m_memo2 = nullptr;
};

} // namespace norvanta
