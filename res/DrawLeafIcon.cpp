// Draws the program's icon, a green leaf on a transparent ground in 32-bit colour: as one PNG of
// 128 x 128 pixels (the desktop icon), or with --ico as a Windows icon file holding the sizes
// that Windows asks for (16 to 48 pixels as bitmaps, 128 and 256 as PNG).

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdint>
#include <cstdio>
#include <cstring>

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

// The leaf drawn at side x side pixels: the same drawing, scaled.
QImage DrawLeaf(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(double(side) / kSide, double(side) / kSide);
    DrawStem(painter);
    DrawBlade(painter);
    DrawVeins(painter);
    painter.end();
    return image;
}

void PutU16(QByteArray& out, unsigned value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void PutU32(QByteArray& out, std::uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// An icon image as Windows stores it: a BITMAPINFOHEADER of twice the height, the BGRA rows bottom
// up, then the 1-bit transparency mask (rows padded to 32 bits), which alpha makes redundant but
// old readers want.
QByteArray IconBitmap(const QImage& image) {
    const int side = image.width();
    const int maskRow = ((side + 31) / 32) * 4;
    QByteArray out;
    PutU32(out, 40);
    PutU32(out, std::uint32_t(side));
    PutU32(out, std::uint32_t(2 * side));
    PutU16(out, 1);   // planes
    PutU16(out, 32);  // bits per pixel
    PutU32(out, 0);   // BI_RGB
    PutU32(out, std::uint32_t(side * side * 4 + maskRow * side));
    for (int i = 0; i < 4; ++i) PutU32(out, 0);
    for (int y = side - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < side; ++x) PutU32(out, row[x]);  // ARGB32 is B, G, R, A in memory order
    }
    for (int y = side - 1; y >= 0; --y) {
        QByteArray bits(maskRow, '\0');
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < side; ++x)
            if (qAlpha(row[x]) == 0) bits[x / 8] = char(bits[x / 8] | (0x80 >> (x % 8)));
        out.append(bits);
    }
    return out;
}

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// ICONDIR, one ICONDIRENTRY per size, then the images in the same order.
QByteArray IconFile() {
    const int sides[] = {16, 24, 32, 48, 128, 256};
    QByteArray header, images;
    PutU16(header, 0);
    PutU16(header, 1);  // an icon, not a cursor
    PutU16(header, std::size(sides));
    const std::uint32_t firstImage = 6 + 16 * std::size(sides);
    for (int side : sides) {
        const QImage leaf = DrawLeaf(side);
        const QByteArray image = side >= 128 ? Png(leaf) : IconBitmap(leaf);
        header.append(char(side >= 256 ? 0 : side));  // 0 stands for 256
        header.append(char(side >= 256 ? 0 : side));
        header.append(char(0));  // no palette
        header.append(char(0));
        PutU16(header, 1);
        PutU16(header, 32);
        PutU32(header, std::uint32_t(image.size()));
        PutU32(header, firstImage + std::uint32_t(images.size()));
        images.append(image);
    }
    return header + images;
}

bool WriteFile(const char* path, const QByteArray& bytes) {
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

int main(int argc, char** argv) {
    const bool ico = argc == 3 && std::strcmp(argv[1], "--ico") == 0;
    if (argc != 2 && !ico) {
        std::fprintf(stderr, "usage: %s OUTPUT.png | --ico OUTPUT.ico\n", argv[0]);
        return 2;
    }
    const char* output = argv[argc - 1];
    const bool written =
        ico ? WriteFile(output, IconFile()) : DrawLeaf(kSide).save(QString::fromLocal8Bit(output), "PNG");
    if (!written) {
        std::fprintf(stderr, "cannot write %s\n", output);
        return 1;
    }
    return 0;
}
