// SPDX-License-Identifier: MIT
// The font chooser over Qt's font dialog.
#include "platform/ui/FontDlg.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtWidgets/QFontDialog>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/ui/qt/FontMap.h"
#include "platform/ui/qt/WndImpl.h"

namespace {

// Screen fonts: the record's pixel heights are at the screen's 96 pixels per inch.
constexpr int kScreenDpi = 96;

QFont InitialFont(const LOGFONT& lf) {
    QFont f = QFontFromLogFont(lf);
    // The dialog lists real families: an alias like "Courier New" would come back as
    // "Sans Serif" unless the family it resolves to is named.
    f.setFamily(QFontInfo(f).family());
    const double dPoints = f.pixelSize() * 72.0 / kScreenDpi;
    f.setPointSizeF(std::max(1.0, std::round(dPoints * 2.0) / 2.0));
    return f;
}

void WriteBack(const QFont& f, LOGFONT* lf, CHOOSEFONT* cf) {
    const QFontInfo info(f);
    double dPoints = f.pointSizeF();
    if (dPoints <= 0) {
        dPoints = f.pixelSize() * 72.0 / kScreenDpi;
    }
    *lf = LOGFONT{};
    lf->lfHeight = -static_cast<LONG>(std::lround(dPoints * kScreenDpi / 72.0));
    lf->lfWeight = static_cast<LONG>(f.weight());
    lf->lfItalic = f.italic() ? 1 : 0;
    lf->lfUnderline = f.underline() ? 1 : 0;
    lf->lfStrikeOut = f.strikeOut() ? 1 : 0;
    lf->lfPitchAndFamily = info.fixedPitch() ? (FIXED_PITCH | FF_MODERN) : VARIABLE_PITCH;
    const QByteArray face = info.family().toLatin1();
    std::strncpy(lf->lfFaceName, face.constData(), LF_FACESIZE - 1);
    cf->iPointSize = static_cast<int>(std::lround(dPoints * 10.0));
    cf->nFontType = SCREEN_FONTTYPE;
}

// Qt carries the style over to another family by its name, and where the new family has no
// style of that name it takes the first it lists: from "Regular" to a family of "Book" and
// "Oblique" that can be the slanted one. The old chooser kept the slant and the weight.
void KeepStyleAcrossFamilies(QFontDialog* pDlg) {
    auto last = std::make_shared<QFont>(pDlg->currentFont());
    auto bBusy = std::make_shared<bool>(false);
    QObject::connect(pDlg, &QFontDialog::currentFontChanged, pDlg, [pDlg, last, bBusy](QFont f) {
        if (*bBusy) {
            return;
        }
        const QFont before = *last;
        *last = f;
        if (f.family() == before.family() ||
            (f.italic() == before.italic() && f.weight() == before.weight())) {
            return;
        }
        // A style of the same name, or of the names Qt tries in its place, was Qt's own match:
        // the font was chosen whole (the dialog set from a font), not a family alone.
        const QStringList styles = QFontDatabase::styles(f.family());
        QString name = QFontDatabase::styleString(before);
        const QString swaps[][2] = {{"Italic", "Oblique"},
                                    {"Oblique", "Italic"},
                                    {"Regular", "Normal"},
                                    {"Normal", "Regular"}};
        bool bQtMatched = styles.contains(name);
        for (const auto& swap : swaps) {
            if (!bQtMatched && name.contains(swap[0])) {
                bQtMatched = styles.contains(QString(name).replace(swap[0], swap[1]));
                break;
            }
        }
        if (bQtMatched) {
            return;
        }
        QString best;
        for (const QString& style : styles) {
            if (QFontDatabase::italic(f.family(), style) != before.italic() ||
                QFontDatabase::weight(f.family(), style) != before.weight()) {
                continue;
            }
            // A plain face before a condensed or other variant of the same slant and weight.
            if (best.isEmpty() || style.size() < best.size()) {
                best = style;
            }
        }
        if (best.isEmpty()) {
            return;
        }
        const int nPoints = std::max(1, f.pointSize());
        QFont kept = QFontDatabase::font(f.family(), best, nPoints);
        if (f.pointSizeF() > 0) {
            kept.setPointSizeF(f.pointSizeF());
        }
        *bBusy = true;
        pDlg->setCurrentFont(kept);
        *bBusy = false;
        *last = pDlg->currentFont();
    });
}

}  // namespace

BOOL ChooseFont(CHOOSEFONT* lpcf) {
    if (lpcf == nullptr || lpcf->lpLogFont == nullptr || QApplication::instance() == nullptr) {
        return FALSE;
    }
    QWidget* pOwner = nullptr;
    if (CWndImpl* p = CWndImpl::FromHwnd(lpcf->hwndOwner); p != nullptr && p->outer) {
        pOwner = p->outer->window();
    }
    QFontDialog dlg(pOwner);
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    if ((lpcf->Flags & CF_INITTOLOGFONTSTRUCT) != 0) {
        dlg.setCurrentFont(InitialFont(*lpcf->lpLogFont));
    }
    KeepStyleAcrossFamilies(&dlg);
    if (dlg.exec() != QDialog::Accepted) {
        return FALSE;
    }
    WriteBack(dlg.selectedFont(), lpcf->lpLogFont, lpcf);
    return TRUE;
}
