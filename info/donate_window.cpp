// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/donate_window.h"

#include "config/language.h"
#include "config/settings_file.h"
#include "config/text_registry.h"
#include "widgets/modal_window.h"
#include "widgets/qt_text.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStringList>
#include <QVBoxLayout>

namespace norvanta {

// Fills a dialog with a few lines of thanks and a picture painted at run time. The constructor
// makes both labels and the layout, then calls FormCreate for the title and text; FormShow paints
// the picture at each show. The lines are joined here with carriage returns, which FormCreate
// turns into line feeds before the label gets them.
QString DonateThanksText(const TextLookup& text) {
    QStringList lines;
    for (const TextKey& line : {texts::kThanksForUsing, texts::kThanksForDonating, texts::kThanksForSupport})
        lines << ToQ(text(line.Key, line.Default));
    return lines.join(QLatin1Char('\r'));
}

QPixmap DonatePicture() {
    QPixmap picture(620, 650);
    // A new pixmap has undefined content, so it is filled before anything is painted. All
    // coordinates below assume its 620 by 650 size.
    picture.fill(QColor(250, 245, 235));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // A heart above the program name.
    QPainterPath heart;
    // Starts at the lower tip, curves up the left side to the notch at (310, 200) and returns down
    // the right. The control points mirror each other about x = 310: 90 and 530 lie 220 away, 150
    // and 470 lie 160 away.
    heart.moveTo(310, 420);
    heart.cubicTo(90, 280, 150, 90, 310, 200);
    heart.cubicTo(470, 90, 530, 280, 310, 420);
    painter.fillPath(heart, QColor(214, 69, 65));
    QFont font = painter.font();
    // Set in pixels, not points, so the name keeps its proportion to the fixed coordinates on any
    // screen.
    font.setPixelSize(64);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(60, 60, 60));
    painter.drawText(QRect(0, 460, 620, 120), Qt::AlignCenter, QStringLiteral("Norvanta"));
    return picture;
}

DonateWindow::DonateWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormDonate"));
    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    QFont font = m_label1->font();
    font.setPixelSize(14);
    m_label1->setFont(font);
    m_image1 = new QLabel(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    auto* layout = new QVBoxLayout(this);
    // As large as the thanks and the picture need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_label1);
    layout->addWidget(m_image1, 0, Qt::AlignHCenter);
    // Comes last because it writes to both labels.
    FormCreate();
}

void DonateWindow::FormCreate() {
    const TextLookup lookup =
        LanguageFileLookup(LanguageFilePath(LanguageNameForMainWindow(SettingsFilePath())));
    // Titled as its menu entry, in the language of the window.
    setWindowTitle(ToQ(WithoutMnemonic(lookup("MenuDonate", "捐赠"))));
    // A label breaks lines only at line feeds.
    QString text = DonateThanksText(lookup);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_label1->setText(text);
    m_image1->setScaledContents(true);
    // The fixed size gives the layout the picture's room before FormShow has set one; the label
    // scales the larger pixmap to fit it.
    m_image1->setFixedSize(240, 200);
}

void DonateWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnScreen(*this);
    FormShow();
}

void DonateWindow::FormShow() {
    m_image1->setPixmap(DonatePicture());
}

} // namespace norvanta
