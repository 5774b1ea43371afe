// What the window tests share: one window system for the whole run, a way to let queued
// messages arrive, and a watcher that answers (and records) any modal box that opens.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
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

/// Lets Qt deliver what is queued (posted messages, paints) for about ms milliseconds.
inline void DeliverQueued(int ms = 20) {
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (t.elapsed() < ms);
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
