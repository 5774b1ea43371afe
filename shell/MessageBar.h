// SPDX-License-Identifier: MIT
// CMessageBar: the strip of three sunken panes along the bottom of the main frame, showing
// the banner, the directory being scanned and the file count, and the selected drive's mount
// point and free space.
#pragma once

#include <cstddef>

#include "platform/ui/DC.h"
#include "platform/ui/FrameWnd.h"

class CMessageBar : public CFrameWnd {
public:
    enum Pane { kLeftPane, kMiddlePane, kRightPane, kPaneCount };
    /// A pane's sunken outline: its left and right columns. It runs from row kPaneTop down to
    /// the bar's bottom less 6. kPanes is the layout while the right pane's text fits it.
    struct PaneEdges {
        int nLeft;
        int nRight;
    };
    static constexpr PaneEdges kPanes[kPaneCount] = {{10, 300}, {310, 460}, {470, 580}};
    static constexpr int kPaneTop = 3;
    /// The room the left pane keeps when the right pane grows into the bar for its text.
    static constexpr int kLeftPaneLeast = 150;
    /// A pane text's room, its terminator included.
    static constexpr std::size_t kTextSize = 100;

    /// The inside of pane nPane's outline of kPanes in a bar of client rectangle rcClient.
    static CRect PaneTextRect(int nPane, const RECT& rcClient);
    /// The same in the bar's current layout: where its text goes and what its setter repaints.
    CRect TextRect(int nPane, const RECT& rcClient) const;
    /// Pane nPane's outline in the current layout: kPanes, except that the right pane reaches
    /// to 10 pixels before the bar's right edge in a bar wider than kPanes and, for a text that
    /// does not fit it, grows to the left, moving the middle pane with it, as far as the left
    /// pane keeps kLeftPaneLeast pixels.
    const PaneEdges& Pane(int nPane) const { return m_aPanes[nPane]; }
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
    /// The same for the right pane, which first takes the room its text needs (the whole bar
    /// is then repainted). A text still too wide loses its beginning: a mount point is shortened
    /// from its start, so that the figures after it stay whole.
    void SetRightText(const char* pszText);

    /// Shows what a command does in the left pane, over its text, until the prompt is taken
    /// away (nullptr or ""), when the left text shows again.
    void SetPrompt(const char* pszPrompt);
    /// The prompt command nID has in the program's string table (empty: none) in the left pane,
    /// or with 0 none.
    void ShowCommandPrompt(UINT nID);

    char m_szLeft[kTextSize] = {};
    char m_szPrompt[kTextSize] = {};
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

    /// Lays the panes out for the client width and the right text; true when any moved.
    bool LayOutPanes();
    /// The width the bar's font gives the text.
    int TextWidth(CDC& dc, const char* pszText) const;

    /// The panes invalidated since the last paint, one bit each.
    unsigned m_nPanesToPaint = 0;
    /// The current layout.
    PaneEdges m_aPanes[kPaneCount] = {kPanes[0], kPanes[1], kPanes[2]};

    DECLARE_MESSAGE_MAP()
};
