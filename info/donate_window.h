// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Donate window.

#include "base/text_lookup.h"

#include <QDialog>
#include <QPixmap>
#include <QString>

class QLabel;

namespace norvanta {

// The thank-you lines in the interface language, joined by carriage returns as they are kept.
QString DonateThanksText(const TextLookup& text);
// The picture shown in the donation window: drawn here rather than shipped.
QPixmap DonatePicture();

// The donation window (TFormDonate): thanks and a picture.
class DonateWindow : public QDialog {
    Q_OBJECT
public:
    explicit DonateWindow(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();

    QLabel* m_label1 = nullptr;
    QLabel* m_image1 = nullptr;
};

} // namespace norvanta
