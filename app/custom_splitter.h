// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The splitter between the option pages and the list, which keeps its place in the settings.

#include <QFrame>
#include <QPointer>

class QRubberBand;

namespace norvanta {

// A horizontal bar between two stacked panels: dragging it changes the upper panel's height
// (the height is applied when the button is released, a line follows the mouse meanwhile), and
// a double click gives the panel back the height recorded when it became the target.
class CustomSplitter : public QFrame {
    Q_OBJECT
public:
    explicit CustomSplitter(QWidget* owner);

    void SetTarget(QWidget* target);
    QWidget* Target() const { return m_target; }
    int TargetSize() const { return m_targetSize; }

signals:
    void Moved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int ClampedHeight(int height) const;

    QPointer<QWidget> m_target;
    int m_targetSize = 0;
    bool m_dragging = false;
    int m_pressY = 0;
    int m_startHeight = 0;
    QRubberBand* m_line = nullptr;
};

} // namespace norvanta
