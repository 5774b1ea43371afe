// CMessageBar: the strip of three sunken panes along the bottom of the main frame, showing
// the banner, the directory being scanned and the file count.
#pragma once

#include <cstddef>

#include "platform/ui/DC.h"
#include "platform/ui/FrameWnd.h"

class CMessageBar : public CFrameWnd {
public:
    enum Pane { kLeftPane, kMiddlePane, kRightPane, kPaneCount };
    /// A pane's sunken outline: its left and right columns. It runs from row kPaneTop down to
    /// the bar's bottom less 6; painting, the setters and the tests all read this table.
    struct PaneEdges {
        int nLeft;
        int nRight;
    };
    static constexpr PaneEdges kPanes[kPaneCount] = {{10, 300}, {310, 460}, {470, 580}};
    static constexpr int kPaneTop = 3;
    /// A pane text's room, its terminator included.
    static constexpr std::size_t kTextSize = 100;

    /// The inside of pane nPane's outline in a bar of client rectangle rcClient: where its
    /// text goes and what its setter repaints.
    static CRect PaneTextRect(int nPane, const RECT& rcClient);
    /// Where pane nPane's text starts: two pixels in from its left edge, under the inner top.
    static CPoint PaneTextOrigin(int nPane);

    /// Creates the bar as a child of TheMainFrame and its font; on failure says so and lives
    /// on without a window (the setters then only store their texts).
    CMessageBar();
    /// Deletes the font.
    ~CMessageBar() override;

    /// Stores the text (cut to 99 bytes) and repaints the left pane only, at the next paint.
    void SetLeftText(const char* pszText);
    /// The same for the middle pane.
    void SetMiddleText(const char* pszText);
    /// The same for the right pane.
    void SetRightText(const char* pszText);

    char m_szLeft[kTextSize] = {};
    char m_szMiddle[kTextSize] = {};
    char m_szRight[kTextSize] = {};
    HBRUSH m_hbrBackground = nullptr;
    CFont m_font;

protected:
    afx_msg void OnPaint();
    /// Stores the text in pane's buffer and repaints pane nPane only, at the next paint.
    void SetPaneText(int nPane, char (&pane)[kTextSize], const char* pszText);
    /// Absorbed: the bar is never closed on its own.
    afx_msg void OnClose();

    /// The panes invalidated since the last paint, one bit each.
    unsigned m_nPanesToPaint = 0;

    DECLARE_MESSAGE_MAP()
};
