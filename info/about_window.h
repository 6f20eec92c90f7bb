// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The About window.

#include <QDialog>

#include <functional>

class QLabel;
class QUrl;

namespace norvanta {

// The about box (TFormAbout): version, rights notice, contact and two links.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    // What opening a link does (default: the desktop's web browser); empty goes back to it.
    using UrlOpener = std::function<void(const QUrl&)>;
    static void SetUrlOpenerForTesting(UrlOpener opener);

public slots:
    void LabelLinkClick();
    void LabelBlogClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_labelLink = nullptr;
    QLabel* m_labelBlog = nullptr;
};

} // namespace norvanta
