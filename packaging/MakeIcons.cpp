// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's icons from the logo: a square with the logo's glow,
// taken from the centre and the corner of the logo picture, and the logo's
// first letter in its white bold lettering. Writes
// <out>/<n>x<n>/apps/<name>.png for every size asked.
//   make_icons <logo.jpg> <out folder> <icon name> <size>...
#include "app/Jpeg.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QRadialGradient>
#include <cstdio>

namespace {

QImage DrawIcon(const QImage& Logo, int Size) {
    QImage icon(Size, Size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(Size / 2.0, Size / 2.0, Size * 0.7);
    glow.setColorAt(0, Logo.pixelColor(Logo.width() / 2, Logo.height() * 3 / 4));
    glow.setColorAt(1, Logo.pixelColor(1, 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    const qreal corner = Size * 0.18;
    painter.drawRoundedRect(QRectF(0, 0, Size, Size), corner, corner);
    QFont font("DejaVu Sans");
    font.setBold(true);
    font.setPixelSize(qMax(8, Size * 3 / 4));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, Size, Size), Qt::AlignCenter, "P");
    return icon;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 5) {
        std::fputs("make_icons <logo.jpg> <out folder> <icon name> <size>...\n", stderr);
        return 2;
    }
    QFile file(args[1]);
    const QImage logo = file.open(QIODevice::ReadOnly) ? DecodeJpeg(file.readAll()) : QImage();
    if (logo.isNull()) {
        std::fprintf(stderr, "make_icons: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    for (const QString& size : args.mid(4)) {
        const QString folder = QString("%1/%2x%2/apps").arg(args[2], size);
        if (!QDir().mkpath(folder) ||
            !DrawIcon(logo, size.toInt()).save(folder + "/" + args[3] + ".png", "PNG")) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
