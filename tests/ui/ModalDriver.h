// SPDX-License-Identifier: MIT
// Driving modal dialogs from a test: the steps are queued before the dialog opens and run in
// its nested loop once it is the active modal window, the window system shows it and it holds
// the keyboard (until then its own start-up may still move the focus, and a dialog such as the
// file chooser answers a step differently before and after). A dialog that is still open a
// minute after the driver began, answered or not, fails the test and is closed: a net so that
// a faulty test fails instead of hanging; nothing is decided by the clock.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/qt/WndImpl.h"

/// Runs fn once on the next modal window of class T (QDialog, QFontDialog, ...) that opens,
/// once it is exposed and ready(window) holds. The caller keeps the driver alive until the
/// dialog has closed.
template <class T = QDialog>
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(T*)> fn, std::function<bool(T*)> ready = nullptr)
        : m_fn(std::move(fn)), m_ready(std::move(ready)) {
        m_clock.start();
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    /// True once fn has run.
    bool Ran() const { return m_bRan; }

private:
    void Poll() {
        auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (w != nullptr && !m_bRan && w->isVisible() && w->windowHandle() != nullptr &&
            w->windowHandle()->isExposed() && w->isActiveWindow() && (!m_ready || m_ready(w))) {
            m_bRan = true;
            m_pAnswered = w;
            m_fn(w);
            return;
        }
        if (m_bRan && (m_pAnswered.isNull() || !m_pAnswered->isVisible())) {
            m_timer.stop();
            return;
        }
        if (m_clock.elapsed() > 60000) {
            m_timer.stop();
            if (!m_bRan) {
                ADD_FAILURE() << "no modal window of the expected class became ready";
            } else {
                ADD_FAILURE() << "the modal window stayed open after its step ran";
            }
            if (QWidget* open = QApplication::activeModalWidget()) {
                open->close();
            }
        }
    }

    std::function<void(T*)> m_fn;
    std::function<bool(T*)> m_ready;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QPointer<T> m_pAnswered;
    bool m_bRan = false;
};

/// Answers the next file chooser with path: the whole path typed into its name field, as a
/// user would type it, then OK. (QFileDialog::selectFile leaves the field alone once the field
/// has the keyboard, so it cannot be the step.)
inline std::unique_ptr<ModalDriver<QFileDialog>> ChooseInNextFileDialog(const std::string& path) {
    return std::make_unique<ModalDriver<QFileDialog>>([path](QFileDialog* d) {
        auto* pName = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (pName == nullptr) {
            ADD_FAILURE() << "the file chooser has no name field";
            d->reject();
            return;
        }
        pName->setText(QFile::decodeName(QByteArray::fromStdString(path)));
        QMetaObject::invokeMethod(d, "accept");
    });
}

/// The child widget of a dialog window that shows the control with this id, or nullptr.
inline QWidget* DialogControl(QWidget* pDialog, int nID) {
    for (QWidget* w : pDialog->findChildren<QWidget*>()) {
        const CWndImpl* p = CWndImpl::FromWidget(w);
        if (p != nullptr && p->outer == w && static_cast<int>(p->nID) == nID) {
            return w;
        }
    }
    return nullptr;
}

/// Types text into a dialog's edit control as the keyboard would.
inline void TypeInto(QWidget* pDialog, int nID, const char* pszText) {
    if (auto* e = qobject_cast<QLineEdit*>(DialogControl(pDialog, nID))) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, QString::fromUtf8(pszText));
    } else {
        ADD_FAILURE() << "no edit control " << nID;
    }
}

/// Clicks a dialog's button with the mouse.
inline void ClickOn(QWidget* pDialog, int nID) {
    if (auto* b = qobject_cast<QAbstractButton*>(DialogControl(pDialog, nID))) {
        QTest::mouseClick(b, Qt::LeftButton);
    } else {
        ADD_FAILURE() << "no button " << nID;
    }
}
