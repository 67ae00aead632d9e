#pragma once

#include "output/PreparedReport.h"

class QPainter;

// Paints one page of `document` (laid out, see PageAt) in px units from the corner of its margins: the
// caller's transform maps px to the device and puts the origin there. `highlighted` names an item to
// mark (a find result), or -1.
void PaintPage(QPainter &painter, const PreparedReport &document, const PreparedPage &page,
               int highlighted = -1);

// For a device in px from the paper's corner (a picture, an SVG, the preview): moves the origin to the corner
// of the placement's margins and scales to it, as PaintPage wants.
void PlacePainter(QPainter &painter, const PagePlacement &placement);

// The item texts of a laid-out page that contain `text` (case-insensitive), in reading order.
std::vector<int> FindOnPage(const PreparedPage &page, const QString &text);
