#pragma once
// Dialog units: positions and sizes of the templates, in quarters of the dialog font's average
// character width and eighths of its height, so the layout follows the font at any size and DPI.

#include <QFont>
#include <QRect>

struct DialogBaseUnits {
    int x = 0;  // average character width in pixels
    int y = 0;  // character height in pixels
};

// The dialog font: the desktop's UI font at 9 points, falling back to a CJK face for the Chinese texts.
QFont DialogFont();

// The base units of a font as Windows measures them: the width of the 52 Latin letters, halved
// to the average with rounding, and the full character height.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// A rectangle in dialog units mapped to pixels; each edge is rounded on its own, as Windows does.
QRect MapDialogRect(const QRect& dialogUnits, DialogBaseUnits units);

// A size in dialog units mapped to pixels.
QSize MapDialogSize(int width, int height, DialogBaseUnits units);
