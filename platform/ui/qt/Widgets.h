// SPDX-License-Identifier: MIT
// Private: the Qt widgets behind windows. Each turns its Qt events into the window's messages;
// what the window's message map leaves alone gets the widget's own Qt behaviour.
#pragma once

#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QWidget>

/// The client area of a window that paints itself: shows the window's backing image and turns
/// mouse, focus and size events into messages.
class CClientWidget : public QWidget {
public:
    explicit CClientWidget(QWidget* pParent);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};

/// The outside of a plain child window with WS_BORDER: a one-pixel black border around its
/// client widget.
class CBorderWidget : public QWidget {
public:
    explicit CBorderWidget(QWidget* pParent);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};

/// A top-level frame: its menu bar above its client widget; closing asks the window (WM_CLOSE).
class CFrameWidget : public QWidget {
public:
    CFrameWidget();
    QMenuBar* MenuBar();
    bool HasMenuBar() const { return m_pMenuBar != nullptr; }
    /// The height the menu bar takes at the current width (0 without a menu).
    int MenuBarHeight() const;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QMenuBar* m_pMenuBar = nullptr;
};

/// The MDI client.
class CMdiAreaWidget : public QMdiArea {
public:
    explicit CMdiAreaWidget(QWidget* pParent);

protected:
    bool event(QEvent* e) override;
};

/// An MDI child's frame and caption, as Qt draws them; what the window context drew is laid
/// over them after every paint.
class CSubWindowWidget : public QMdiSubWindow {
public:
    CSubWindowWidget();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    /// Set while a maximised child without a maximise box shows the restore button.
    bool m_bLentMaximizeButton = false;
};

/// Common handling of events on a window's outer widget: close, activation, focus.
bool HandleOuterEvent(QWidget* pWidget, QEvent* e, const std::function<bool()>& fnBase);
