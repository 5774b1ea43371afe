// The font chooser over Qt's font dialog.
#include "platform/ui/FontDlg.h"

#include <QtGui/QFontInfo>
#include <QtWidgets/QFontDialog>

#include <algorithm>
#include <cmath>
#include <cstring>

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
    if (dlg.exec() != QDialog::Accepted) {
        return FALSE;
    }
    WriteBack(dlg.selectedFont(), lpcf->lpLogFont, lpcf);
    return TRUE;
}
