/*
 * Paints the icon afresh on each call, back to front, so later rectangles cover earlier ones.
 */
#include "app/widgets/AppIcon.h"

#include <QPainter>

QPixmap AppIconPixmap() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0, 0, 128));
    painter.setBrush(Qt::white);
    painter.drawRect(4, 1, 23, 29);
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < 5; ++row) {
        for (int option = 0; option < 4; ++option) {
            // Marks one bubble in each row: rows 0 to 4 give options 1, 0, 3, 2 and 1.
            const bool marked = option == (row * 3 + 1) % 4;
            painter.setBrush(marked ? QColor(0, 0, 0) : QColor(192, 192, 192));
            painter.drawRect(8 + option * 5, 5 + row * 5, 3, 3);
        }
    }
    painter.setBrush(QColor(255, 0, 0));
    painter.drawRect(20, 27, 10, 4);
    return pixmap;
}
