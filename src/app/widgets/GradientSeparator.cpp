/*
 * Paints two one-pixel rows across the widget, a dark one above a light one, each fading into the
 * button colour. The highlight setting picks the strong end: left for UpperLeft, right for
 * LowerRight.
 */
#include "app/widgets/GradientSeparator.h"

#include <QLinearGradient>
#include <QPainter>

GradientSeparator::GradientSeparator(Highlight highlight, QWidget *parent)
    : QWidget(parent), m_highlight(highlight) {}

void GradientSeparator::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const bool upperLeft = m_highlight == Highlight::UpperLeft;

    QLinearGradient fade(0, 0, width(), 0);
    fade.setColorAt(0, upperLeft ? shadow : face);
    fade.setColorAt(1, upperLeft ? face : shadow);
    // A height of 4 or 5 gives middle 2, so rows 1 and 2 are painted.
    const int middle = height() / 2;
    painter.fillRect(0, middle - 1, width(), 1, fade);

    QLinearGradient glow(0, 0, width(), 0);
    glow.setColorAt(0, upperLeft ? light : face);
    glow.setColorAt(1, upperLeft ? face : light);
    painter.fillRect(0, middle, width(), 1, glow);
}
