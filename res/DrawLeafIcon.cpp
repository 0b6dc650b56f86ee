// Draws the program's icon, a green leaf on a transparent ground, 128 x 128 pixels in 32-bit
// colour, and saves it as PNG to the path given as the only argument.

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

constexpr int kSide = 128;

QPainterPath LeafOutline() {
    QPainterPath leaf;
    leaf.moveTo(30, 100);
    leaf.cubicTo(10, 62, 40, 14, 114, 14);
    leaf.cubicTo(116, 80, 72, 114, 30, 100);
    return leaf;
}

void DrawBlade(QPainter& painter) {
    QLinearGradient fill(QPointF(30, 100), QPointF(100, 20));
    fill.setColorAt(0.0, QColor(0x2E, 0x7D, 0x32));
    fill.setColorAt(1.0, QColor(0x8B, 0xC3, 0x4A));
    painter.setPen(QPen(QColor(0x1B, 0x5E, 0x20), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(fill);
    painter.drawPath(LeafOutline());
}

void DrawVeins(QPainter& painter) {
    painter.setPen(QPen(QColor(0xF1, 0xF8, 0xE9), 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    QPainterPath midrib;
    midrib.moveTo(34, 94);
    midrib.quadTo(66, 66, 106, 22);
    painter.drawPath(midrib);
    // Side veins, straight like lines of text on a page.
    painter.setPen(QPen(QColor(0xF1, 0xF8, 0xE9, 200), 2.2, Qt::SolidLine, Qt::RoundCap));
    const QLineF veins[] = {{52, 78, 38, 58}, {64, 66, 52, 40}, {78, 51, 70, 28},
                            {52, 78, 76, 84}, {64, 66, 92, 68}, {78, 51, 100, 48}};
    for (const QLineF& vein : veins) painter.drawLine(vein);
}

void DrawStem(QPainter& painter) {
    painter.setPen(QPen(QColor(0x1B, 0x5E, 0x20), 5, Qt::SolidLine, Qt::RoundCap));
    QPainterPath stem;
    stem.moveTo(34, 96);
    stem.quadTo(24, 106, 14, 116);
    painter.drawPath(stem);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    QImage image(kSide, kSide, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        DrawStem(painter);
        DrawBlade(painter);
        DrawVeins(painter);
    }
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
