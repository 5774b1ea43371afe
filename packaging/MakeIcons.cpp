// SPDX-License-Identifier: MIT
// A build tool: draws the program's icon for the desktop's icon theme. It reads the bitmap the
// program shows (an XPM) and writes SIZE/apps/NAME.png for each size asked for, so the theme's
// icon and the program's own never part ways.
//
//   make-icons BITMAP.xpm OUTDIR NAME SIZE...
#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The bitmap is pixel art: widen it by whole pixels to the first multiple of its size that
// reaches the target, then smooth it down. Whole multiples stay sharp; the others (16, 48) are
// averaged from sharp pixels instead of being smeared.
QImage ScaleIcon(const QImage& bitmap, int nSize) {
    const int nSide = std::max(bitmap.width(), bitmap.height());
    const int nFactor = std::max(1, (nSize + nSide - 1) / nSide);
    QImage wide = bitmap.scaled(bitmap.width() * nFactor, bitmap.height() * nFactor,
                                Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (wide.width() != nSize || wide.height() != nSize) {
        wide = wide.scaled(nSize, nSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (wide.width() == nSize && wide.height() == nSize) {
        return wide;
    }
    // A bitmap that is not square sits in the middle of a transparent square.
    QImage square(nSize, nSize, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    for (int y = 0; y < wide.height(); ++y) {
        for (int x = 0; x < wide.width(); ++x) {
            square.setPixel(x + (nSize - wide.width()) / 2, y + (nSize - wide.height()) / 2,
                            wide.pixel(x, y));
        }
    }
    return square;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: make-icons BITMAP.xpm OUTDIR NAME SIZE...\n");
        return 2;
    }
    QImage bitmap(QString::fromLocal8Bit(argv[1]), "XPM");
    if (bitmap.isNull()) {
        std::fprintf(stderr, "make-icons: cannot read the bitmap %s\n", argv[1]);
        return 1;
    }
    bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        const int nSize = std::atoi(argv[i]);
        if (nSize <= 0 || nSize > 1024) {
            std::fprintf(stderr, "make-icons: not a size: %s\n", argv[i]);
            return 2;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(outDir).arg(nSize);
        const QString file = QStringLiteral("%1/%2.png").arg(dir, name);
        if (!QDir().mkpath(dir) || !ScaleIcon(bitmap, nSize).save(file, "PNG")) {
            std::fprintf(stderr, "make-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
