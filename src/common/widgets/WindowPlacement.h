#pragma once

class QWidget;

// Moves a top-level window, frame included, to the middle of the primary screen's free area.
void CentreOnScreen(QWidget *window);
