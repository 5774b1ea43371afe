// SPDX-License-Identifier: MIT
#include "platform/ui/DesktopServices.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QApplication>

// QApplication's clipboard needs a live application object, so the check comes before the call.
// The explicit length carries NUL bytes inside the text through.
bool CopyTextToClipboard(const std::string& text) {
    if (QApplication::instance() == nullptr) {
        return false;
    }
    QApplication::clipboard()->setText(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return true;
}

bool OpenFolderOnDesktop(const std::string& nativePath) {
    if (QApplication::instance() == nullptr) {
        return false;
    }
    // A file URL of the path's bytes: QUrl percent-encodes what a URL cannot hold.
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    // In DecodedMode a percent sign is an ordinary character: a folder named a%20b keeps that name
    // and is not read as "a b".
    url.setPath(QString::fromUtf8(nativePath.data(), static_cast<qsizetype>(nativePath.size())),
                QUrl::DecodedMode);
    return QDesktopServices::openUrl(url);
}
