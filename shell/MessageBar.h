// CMessageBar: the strip of three sunken panes along the bottom of the main frame, showing
// the banner, the directory being scanned and the file count.
#pragma once

#include "platform/ui/DC.h"
#include "platform/ui/FrameWnd.h"

class CMessageBar : public CFrameWnd {
public:
    /// Creates the bar as a child of TheMainFrame and its font; on failure says so and lives
    /// on without a window (the setters then only store their texts).
    CMessageBar();
    /// Deletes the font.
    ~CMessageBar() override;

    /// Stores the text (cut to 99 bytes) and repaints the left pane only, at the next paint.
    void SetLeftText(const char* pszText);
    /// The same for the middle pane.
    void SetMiddleText(const char* pszText);

    char m_szLeft[100] = {};
    char m_szMiddle[100] = {};
    char m_szRight[100] = {};
    HBRUSH m_hbrBackground = nullptr;
    CFont m_font;

protected:
    afx_msg void OnPaint();
    /// Absorbed: the bar is never closed on its own.
    afx_msg void OnClose();

    DECLARE_MESSAGE_MAP()
};
