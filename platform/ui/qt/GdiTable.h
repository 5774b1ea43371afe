// SPDX-License-Identifier: MIT
// Private: the table behind every pen, brush, font and bitmap handle.
#pragma once

#include <QtGui/QFont>
#include <QtGui/QImage>

#include <memory>
#include <optional>

#include "platform/ui/GdiObject.h"

enum class GdiKind { Pen, Brush, Font, Bitmap };

/// One object behind a handle. QFont is made on first use and dropped when Qt shuts down.
struct GdiRecord {
    GdiKind kind = GdiKind::Pen;
    bool bStock = false;
    int nPenStyle = PS_SOLID;
    int nPenWidth = 0;
    COLORREF crColor = 0;
    bool bNullBrush = false;
    LOGFONT lf{};
    std::optional<QFont> font;
    QImage image;                        // bitmaps: Format_RGB32
    CGdiObject* pOwner = nullptr;        // the wrapper that deletes the handle
    CGdiObject* pTempWrapper = nullptr;  // FromHandle's wrapper for an unowned handle
};

/// The record of a live handle, or nullptr.
GdiRecord* LookupGdi(HGDIOBJ hObject);
/// A new handle for the record.
HGDIOBJ NewGdi(GdiRecord record);
/// Frees a non-stock handle; false if it was not live or is a stock object.
bool FreeGdi(HGDIOBJ hObject);
/// The Qt font of a font record.
const QFont& FontOf(GdiRecord& record);
/// The Qt font of a handle; the system font for a dead handle.
QFont FontOfHandle(HFONT hFont);
/// Drops every cached QFont before Qt shuts down.
void DropGdiQtCaches();
/// A resource image by kind and name (":/bitmaps/NAME.xpm"), made opaque; null if missing.
QImage LoadResourceImage(const char* pszFolder, const char* pszName);
