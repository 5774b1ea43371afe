// SPDX-License-Identifier: MIT
// What the window tests share: one window system for the whole run, a way to let queued
// messages arrive, and a watcher that answers (and records) any modal box that opens.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <string>
#include <vector>

#include "platform/ui/WinApp.h"

class UiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static char name[] = "tarnwick-tests";
        static char* argv[] = {name, nullptr};
        ASSERT_TRUE(AfxWinInit(1, argv));
    }
    void TearDown() override { AfxWinTerm(); }
};

inline ::testing::Environment* const g_pUiEnvironment =
    ::testing::AddGlobalTestEnvironment(new UiEnvironment);

/// Delivers what Qt has queued until cond() holds, and says whether it does. The deadline
/// is only a net for a faulty test, which then fails instead of hanging; nothing is decided
/// by the clock.
template <class Cond>
bool DeliverUntil(Cond cond, int nSafetyNetMs = 60000) {
    return QTest::qWaitFor(cond, nSafetyNetMs);
}

/// Delivers every message and event posted before the call: a marker posted behind them at
/// the lowest priority arrives only after all of them.
inline void DeliverPosted() {
    class CMarker : public QObject {
    public:
        bool m_bSeen = false;
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User) {
                m_bSeen = true;
                return true;
            }
            return QObject::event(e);
        }
    } marker;
    QCoreApplication::postEvent(&marker, new QEvent(QEvent::User), Qt::LowEventPriority);
    EXPECT_TRUE(DeliverUntil([&] { return marker.m_bSeen; }));
}

/// Waits until the window system shows the top-level window that holds w.
inline void WaitExposed(QWidget* w) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w->window(), 60000));
}

/// Closes every modal box that opens while it lives and keeps its caption and text.
class ModalWatcher {
public:
    struct Seen {
        std::string strCaption;
        std::string strText;
    };
    ModalWatcher() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (w == nullptr) {
                return;
            }
            Seen s;
            s.strCaption = w->windowTitle().toStdString();
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                s.strText = box->text().toStdString();
            }
            m_seen.push_back(s);
            w->close();
        });
        m_timer.start();
    }
    const std::vector<Seen>& Boxes() const { return m_seen; }

private:
    QTimer m_timer;
    std::vector<Seen> m_seen;
};

#include <ostream>

#include "platform/ui/Geometry.h"

inline void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline void PrintTo(const CPoint& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
