// SPDX-License-Identifier: MIT
// System colours (the classic scheme, also given to the widgets), metrics and the beep.
#include "platform/ui/SysInfo.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOptionTitleBar>

#include "platform/ui/Wnd.h"
#include "platform/ui/qt/FontMap.h"
#include "platform/ui/qt/Look.h"
#include "platform/ui/qt/Probes.h"
#include "platform/ui/qt/WndImpl.h"

namespace {

// Holds one table of colours, indexed by COLOR_ value, which answers colour queries and also fills
// the Qt palettes, so the program's own drawing and Qt's widgets agree. Setting colours changes
// the table first, then rebuilds the palettes, then tells the top-level windows. Metrics are asked
// of the current Qt style where that makes sense, with fixed values for use before a QApplication
// exists. ApplyClassicLook needs that application to exist, because it sets its style, font and
// palettes.
COLORREF g_colours[COLOR_COUNT] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};

int g_nBeeps = 0;

// Does no range check, unlike GetSysColor, so nIndex must be a valid COLOR_ value; the calls here
// pass constants.
QColor Q(int nIndex) {
    const COLORREF c = g_colours[nIndex];
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Null without an application, which makes the callers fall back to fixed numbers.
QStyle* Style() {
    return QApplication::instance() ? QApplication::style() : nullptr;
}

// The distance between two caption buttons as the style lays them out.
int CaptionButtonPitch() {
    QStyle* s = Style();
    if (s == nullptr) {
        return 16;
    }
    QStyleOptionTitleBar opt;
    // No real window is needed: the style lays out an imaginary title bar 300 wide, and the
    // distance between its minimise and maximise buttons is measured.
    opt.rect = QRect(0, 0, 300, s->pixelMetric(QStyle::PM_TitleBarHeight));
    opt.titleBarFlags = Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    opt.subControls = QStyle::SC_All;
    const QRect minR = s->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarMinButton);
    const QRect maxR = s->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarMaxButton);
    // The absolute value makes the result independent of which button the style puts first: left
    // edges at 250 and 266 give 16 either way. Zero means the style didn't separate them, so the
    // fallback is used.
    const int pitch = std::abs(maxR.left() - minR.left());
    return pitch > 0 ? pitch : 16;
}

}  // namespace

COLORREF GetSysColor(int nIndex) {
    return nIndex >= 0 && nIndex < COLOR_COUNT ? g_colours[nIndex] : 0;
}

void SetSysColors(int cElements, const int* lpaElements, const COLORREF* lpaRgbValues) {
    for (int i = 0; i < cElements; ++i) {
        const int n = lpaElements[i];
        // Unknown indices are skipped and the rest of the list still applies.
        if (n >= 0 && n < COLOR_COUNT) {
            // Keeps the low three bytes, red, green and blue: 0x01C0C0C0 is stored as 0x00C0C0C0.
            g_colours[n] = lpaRgbValues[i] & 0x00FFFFFF;
        }
    }
    // Comes before the messages, so a window that handles WM_SYSCOLORCHANGE already finds the new
    // palettes.
    ApplySystemColours();
    for (CWndImpl* p : TopLevelWindows()) {
        SendMessage(p->hWnd, WM_SYSCOLORCHANGE, 0, 0);
    }
}

int GetSystemMetrics(int nIndex) {
    QStyle* s = Style();
    switch (nIndex) {
        case SM_CXSCREEN:
        case SM_CYSCREEN: {
            QScreen* screen = QGuiApplication::primaryScreen();
            const QSize sz = screen ? screen->geometry().size() : QSize(800, 600);
            return nIndex == SM_CXSCREEN ? sz.width() : sz.height();
        }
        case SM_CXFRAME:
        case SM_CYFRAME:
            return s ? s->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth) : 4;
        case SM_CYCAPTION:
            return s ? s->pixelMetric(QStyle::PM_TitleBarHeight) : 18;
        case SM_CXSIZE:
        case SM_CYSIZE:
            return CaptionButtonPitch();
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
            return s ? s->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
        case SM_CYMENU:
            return QApplication::instance() ? QFontMetrics(QApplication::font()).height() + 6 : 19;
        default:
            return 0;
    }
}

BOOL MessageBeep(UINT) {
    // Counted even when there is no application to sound the beep.
    ++g_nBeeps;
    if (QApplication::instance() != nullptr) {
        QApplication::beep();
    }
    return TRUE;
}

int MessageBeepCount() {
    return g_nBeeps;
}

void ApplySystemColours() {
    // Colours set this early aren't lost: they stay in the table, and the next call made with an
    // application uses them.
    if (QApplication::instance() == nullptr) {
        return;
    }
    QPalette pal;
    pal.setColor(QPalette::Window, Q(COLOR_BTNFACE));
    pal.setColor(QPalette::WindowText, Q(COLOR_WINDOWTEXT));
    pal.setColor(QPalette::Base, Q(COLOR_WINDOW));
    pal.setColor(QPalette::AlternateBase, Q(COLOR_WINDOW));
    pal.setColor(QPalette::Text, Q(COLOR_WINDOWTEXT));
    pal.setColor(QPalette::Button, Q(COLOR_BTNFACE));
    pal.setColor(QPalette::ButtonText, Q(COLOR_BTNTEXT));
    pal.setColor(QPalette::Light, Q(COLOR_BTNHIGHLIGHT));
    pal.setColor(QPalette::Midlight, Q(COLOR_BTNFACE));
    pal.setColor(QPalette::Mid, Q(COLOR_BTNSHADOW));
    pal.setColor(QPalette::Dark, Q(COLOR_BTNSHADOW));
    pal.setColor(QPalette::Shadow, QColor(Qt::black));
    pal.setColor(QPalette::Highlight, Q(COLOR_HIGHLIGHT));
    pal.setColor(QPalette::HighlightedText, Q(COLOR_HIGHLIGHTTEXT));
    pal.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    pal.setColor(QPalette::ToolTipText, QColor(Qt::black));
    // Must follow the plain setColor calls for the same roles, which set every colour group and
    // would overwrite the grey of the disabled one.
    pal.setColor(QPalette::Disabled, QPalette::Text, Q(COLOR_GRAYTEXT));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, Q(COLOR_GRAYTEXT));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, Q(COLOR_GRAYTEXT));
    QApplication::setPalette(pal);
    // Menus start from the general palette and differ in their background and text.
    QPalette menu = pal;
    menu.setColor(QPalette::Window, Q(COLOR_MENU));
    menu.setColor(QPalette::Button, Q(COLOR_MENU));
    menu.setColor(QPalette::WindowText, Q(COLOR_MENUTEXT));
    menu.setColor(QPalette::ButtonText, Q(COLOR_MENUTEXT));
    // The class palettes are set after the general one, because setting a palette without a class
    // name overrides those set for classes.
    QApplication::setPalette(menu, "QMenuBar");
    QApplication::setPalette(menu, "QMenu");
}

void ApplyClassicLook(QApplication* pApp) {
    // The factory returns null for a style it doesn't have; the current style then stays.
    // QApplication takes ownership of the new one.
    if (QStyle* s = QStyleFactory::create(QStringLiteral("Windows"))) {
        pApp->setStyle(s);
    }
    LOGFONT lf{};
    lf.lfHeight = 14;
    lf.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", "Arial");
    QApplication::setFont(QFontFromLogFont(lf));
    ApplySystemColours();
}
