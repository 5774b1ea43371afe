// SPDX-License-Identifier: MIT
// The help engine: the help file is an HTML page in the program's resources, shown in a
// viewer window of its own.
#include "platform/ui/Help.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTextBrowser>

#include <cctype>
#include <string>

#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/qt/Probes.h"
#include "platform/ui/qt/WndImpl.h"

namespace {

// Shows a help page from the resources in one viewer window, which later calls reuse. WinHelp
// turns the help file's name into a resource path, creates the viewer if there is none, loads the
// page and brings the window to the front. The viewer deletes itself when closed; the QPointer
// then becomes null, so the next call makes a new one.
QPointer<QTextBrowser> g_pViewer;

// "TARNWICK.HLP" -> ":/help/tarnwick-help.html".
QString ResourceFor(const char* pszHelp) {
    std::string base(pszHelp);
    // The folder goes before the extension, or a dot in a folder name could be taken for it:
    // "A.B\GUIDE" must become "guide", not "a".
    if (const auto slash = base.find_last_of("\\/"); slash != std::string::npos) {
        base.erase(0, slash + 1);
    }
    if (const auto dot = base.rfind('.'); dot != std::string::npos) {
        base.erase(dot);
    }
    for (char& c : base) {
        // tolower needs a value in unsigned char's range; a negative char would be undefined
        // behaviour.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return QStringLiteral(":/help/%1-help.html").arg(QString::fromStdString(base));
}

}  // namespace

BOOL WinHelp(HWND hWndMain, const char* lpszHelp, UINT uCommand, DWORD) {
    // Handled first because quitting needs neither a file name nor a running application. It gives
    // TRUE even when no viewer is open.
    if (uCommand == HELP_QUIT) {
        if (g_pViewer) {
            g_pViewer->close();
            g_pViewer->deleteLater();
            // Deletion waits for the event loop, so the pointer is cleared now; a help call made
            // before then gets a new viewer instead of the dying one.
            g_pViewer = nullptr;
        }
        return TRUE;
    }
    if (lpszHelp == nullptr || QApplication::instance() == nullptr) {
        return FALSE;
    }
    // The path starts with ":/", so putting "qrc" in front of it later gives the URL of the same
    // resource.
    const QString path = ResourceFor(lpszHelp);
    if (!QFile::exists(path)) {
        const std::string text = std::string("Cannot find the help file ") + lpszHelp + ".";
        MessageBox(hWndMain, text.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!g_pViewer) {
        g_pViewer = new QTextBrowser;
        g_pViewer->setAttribute(Qt::WA_DeleteOnClose);
        g_pViewer->setOpenExternalLinks(false);
        g_pViewer->resize(560, 440);
        // Only a new viewer is placed, 40 pixels in from the main window's corner; one already
        // open stays where the user moved it.
        if (CWndImpl* p = CWndImpl::FromHwnd(hWndMain); p != nullptr && p->outer) {
            const QRect owner = p->outer->window()->frameGeometry();
            g_pViewer->move(owner.left() + 40, owner.top() + 40);
            g_pViewer->setWindowIcon(p->outer->window()->windowIcon());
        }
    }
    // Contents and index are the top of the page.
    g_pViewer->setSource(QUrl(QStringLiteral("qrc") + path));
    g_pViewer->scrollToAnchor(QString());
    // Read after setSource, since the title comes from the loaded page.
    const QString title = g_pViewer->documentTitle();
    CWinApp* pApp = AfxGetApp();
    const QString app = QString::fromUtf8(pApp && pApp->m_pszAppName ? pApp->m_pszAppName : "");
    g_pViewer->setWindowTitle(title.isEmpty() ? app + QStringLiteral(" Help") : title);
    g_pViewer->show();
    g_pViewer->raise();
    g_pViewer->activateWindow();
    return TRUE;
}

bool IsHelpOpen() {
    return g_pViewer && g_pViewer->isVisible();
}
