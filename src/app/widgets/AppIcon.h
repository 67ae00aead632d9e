#pragma once

#include <QPixmap>

// The program's 32 x 32 picture: an answer card with marked bubbles.
QPixmap AppIconPixmap();
