/*
 * Holds one text box on a tab that is hidden during construction.
 */
#include "app/pages/script_page.h"

#include "app/pages/controls.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace norvanta {

ScriptPage::ScriptPage(QTabWidget* pages) : OptionPage(pages, "TabSheet9", "脚本模式") {
    auto* v = new QVBoxLayout(this);
    m_memo2 = NamedMemo(this, "Memo2");
    v->addWidget(m_memo2);
    // indexOf finds the page because the base constructor has already added it as a tab.
    pages->setTabVisible(pages->indexOf(this), false);
}

void ScriptPage::Reset(const Profile&) {}

void ScriptPage::ClearScript() {
    m_memo2->clear();
}

} // namespace norvanta
