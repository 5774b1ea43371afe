// SPDX-License-Identifier: MIT
// Private: the system menu of an MDI child as the old platform had it, in place of Qt's.
#pragma once

class QMdiSubWindow;

/// The old platform's system menu on a Qt sub-window: Restore, Move, Size, Minimize, Maximize,
/// Close and Next, greyed where the window's style or state rules them out. Qt's own items
/// outside that set ("Stay on Top") are gone.
class CSystemMenu {
public:
    /// Rebuilds the sub-window's menu from Qt's actions (which keep doing the work) and Next;
    /// Alt+- opens it, Ctrl+F4 and Ctrl+F6 close and leave the window.
    static void Install(QMdiSubWindow* pSub);
    /// Enables each item for the window's style and state; runs each time the menu opens.
    static void Update(QMdiSubWindow* pSub);
};
