// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/custom_splitter.h"

#include <QMouseEvent>
#include <QRubberBand>

#include <algorithm>

namespace norvanta {

CustomSplitter::CustomSplitter(QWidget* owner) : QFrame(owner) {
    setCursor(Qt::SplitVCursor);
    setFixedHeight(5);
    setFrameShape(QFrame::NoFrame);
}

void CustomSplitter::SetTarget(QWidget* target) {
    m_target = target;
    m_targetSize = target ? target->height() : 0;
}

// In a parent 400 high the range is 30 to 320: 500 becomes 320, 10 becomes 30. The max in the last
// line matters without a parent, where a height of 12 would otherwise give std::clamp an upper
// bound below its lower one, which is undefined.
int CustomSplitter::ClampedHeight(int height) const {
    int limit = height;
    if (parentWidget()) limit = std::max(30, parentWidget()->height() - 80);
    return std::clamp(height, 30, std::max(30, limit));
}

void CustomSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_target) return QFrame::mousePressEvent(event);
    m_dragging = true;
    m_pressY = event->globalPosition().toPoint().y();
    m_startHeight = m_target->height();
    // Made on the first drag and reused; it has the bar's own parent, so x() and y() fit it.
    if (!m_line) m_line = new QRubberBand(QRubberBand::Line, parentWidget());
    m_line->setGeometry(x(), y() + height() / 2, width(), 2);
    m_line->show();
    event->accept();
}

void CustomSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging || !m_line) return QFrame::mouseMoveEvent(event);
    const int dy = event->globalPosition().toPoint().y() - m_pressY;
    const int newHeight = ClampedHeight(m_startHeight + dy);
    // The clamped change is used, so the line stops where the height will.
    m_line->move(x(), y() + height() / 2 + (newHeight - m_startHeight));
}

void CustomSplitter::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging) return QFrame::mouseReleaseEvent(event);
    m_dragging = false;
    if (m_line) m_line->hide();
    if (m_target) {
        const int dy = event->globalPosition().toPoint().y() - m_pressY;
        m_target->setFixedHeight(ClampedHeight(m_startHeight + dy));
        emit Moved();
    }
}

void CustomSplitter::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_target) {
        m_target->setFixedHeight(m_targetSize);
        emit Moved();
        event->accept();
        return;
    }
    QFrame::mouseDoubleClickEvent(event);
}

} // namespace norvanta
