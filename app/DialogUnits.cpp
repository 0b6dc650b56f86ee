/*
 * Chooses the dialog font and converts template coordinates to pixels by integer arithmetic on
 * that font's base units. Callers measure the font once with BaseUnitsOf and pass the result to
 * both mapping functions.
 */
#include "app/DialogUnits.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

namespace {

constexpr double kDialogFontPoints = 9.0;

// Rounds like Win32 MulDiv for the non-negative values that layouts use.
int MulDiv(int number, int numerator, int denominator) { return (number * numerator + denominator / 2) / denominator; }

}  // namespace

QFont DialogFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QStringList families{font.family()};
    // Desktops without a CJK-aware default face still have to show the Chinese labels.
    families << QStringLiteral("Noto Sans CJK SC") << QStringLiteral("Source Han Sans SC")
             << QStringLiteral("WenQuanYi Micro Hei") << QStringLiteral("Droid Sans Fallback");
    font.setFamilies(families);
    font.setPointSizeF(kDialogFontPoints);
    return font;
}

// Dividing by 26 gives twice the average width, and adding 1 before halving rounds it: 338 pixels
// give 13, then 14 / 2 = 7.
DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

// With units.x = 7, x = 2 and width = 5 give left 4 and right 12, so the width is 8, though 5
// units alone would round to 9. Controls that share an edge in the template therefore still meet
// in pixels.
QRect MapDialogRect(const QRect& dialogUnits, DialogBaseUnits units) {
    const int left = MulDiv(dialogUnits.x(), units.x, 4);
    const int top = MulDiv(dialogUnits.y(), units.y, 8);
    const int right = MulDiv(dialogUnits.x() + dialogUnits.width(), units.x, 4);
    const int bottom = MulDiv(dialogUnits.y() + dialogUnits.height(), units.y, 8);
    return QRect(left, top, right - left, bottom - top);
}

QSize MapDialogSize(int width, int height, DialogBaseUnits units) {
    return QSize(MulDiv(width, units.x, 4), MulDiv(height, units.y, 8));
}
