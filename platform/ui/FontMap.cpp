// SPDX-License-Identifier: MIT
#include "platform/ui/qt/FontMap.h"

#include <QtGui/QFontMetrics>

#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "platform/ui/WinDefs.h"

namespace {

// Sets everything but the size, which QFontFromLogFont adds because finding it needs the finished
// face. The high four bits of lfPitchAndFamily give the family, the low two the pitch.
QFont BaseFont(const LOGFONT& lf) {
    QFont font(QString::fromLatin1(lf.lfFaceName));
    switch (lf.lfPitchAndFamily & 0xF0) {
        case FF_ROMAN:
            font.setStyleHint(QFont::Serif);
            break;
        case FF_SWISS:
            font.setStyleHint(QFont::SansSerif);
            break;
        case FF_MODERN:
            font.setStyleHint(QFont::TypeWriter);
            break;
        default:
            break;
    }
    if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH) {
        font.setFixedPitch(true);
    }
    const LONG w = lf.lfWeight;
    // Weights of 0 and 1 or less mean no wish and become Normal; 700 passes unchanged and 1200 is
    // held at 1000, the most Qt takes.
    font.setWeight(w <= 1 ? QFont::Normal : static_cast<QFont::Weight>(std::min<LONG>(w, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // The old screen had no antialiasing; it also keeps text pixels exact for the tests.
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Finding the pixel size for a cell height costs a few metric look-ups; remember them.
int PixelSizeForCell(const QFont& base, int nCell) {
    using Key = std::tuple<std::string, int, bool, bool, int>;
    static std::map<Key, int> cache;
    const Key key{base.family().toStdString(), static_cast<int>(base.weight()), base.italic(),
                  base.fixedPitch(), nCell};
    if (auto it = cache.find(key); it != cache.end()) {
        return it->second;
    }
    int best = 1;
    // Goes down from the cell height, so the first size that fits is the largest. If 16 pixels
    // measure 18 high, 15 measure 17 and 14 measure 16, a cell of 16 gives 14. Where nothing fits,
    // the size stays 1.
    for (int px = nCell; px >= 1; --px) {
        QFont f(base);
        f.setPixelSize(px);
        if (QFontMetrics(f).height() <= nCell) {
            best = px;
            break;
        }
    }
    cache.emplace(key, best);
    return best;
}

}  // namespace

// A positive height is that of the whole cell and must be searched for; a negative one is the
// character height and is used directly, so -13 gives 13 pixels. Zero is treated as a cell of 16.
QFont QFontFromLogFont(const LOGFONT& lf) {
    QFont font = BaseFont(lf);
    if (lf.lfHeight > 0) {
        font.setPixelSize(PixelSizeForCell(font, lf.lfHeight));
    } else if (lf.lfHeight < 0) {
        font.setPixelSize(-lf.lfHeight);
    } else {
        font.setPixelSize(PixelSizeForCell(font, 16));
    }
    return font;
}

LOGFONT StockLogFont(int nIndex) {
    LOGFONT lf{};
    const char* face = "Arial";
    switch (nIndex) {
        case ANSI_FIXED_FONT:
        case SYSTEM_FIXED_FONT:
        case DEVICE_DEFAULT_FONT:
            face = "Courier New";
            lf.lfHeight = 16;
            lf.lfPitchAndFamily = FF_MODERN | FIXED_PITCH;
            break;
        case ANSI_VAR_FONT:
            lf.lfHeight = 13;
            lf.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
            break;
        default:  // SYSTEM_FONT: the old bold system face
            lf.lfHeight = 16;
            lf.lfWeight = FW_BOLD;
            lf.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
            break;
    }
    // The record was zeroed above, so copying at most LF_FACESIZE - 1 characters leaves the name
    // terminated.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}
