// SPDX-License-Identifier: MIT
#include "platform/ui/qt/GdiTable.h"

#include <QtCore/QFile>
#include <QtGui/QPainter>

#include <cstring>
#include <unordered_map>

#include "platform/ui/qt/FontMap.h"

namespace {

// Holds the records of live graphics objects, keyed by a number that doubles as the handle.
// Numbers count up from 0x1000, so null is never a key and a freed handle does not come to name a
// later object. Other code reaches a record through LookupGdi, and FreeGdi unhooks its wrappers
// before erasing it. A font record keeps its LOGFONT and builds the QFont from it on demand, so
// the cached font can be dropped at any time.
struct Table {
    std::unordered_map<std::uintptr_t, GdiRecord> records;
    std::uintptr_t nNext = 0x1000;
};

// Never destroyed: static font and bitmap objects are freed during exit, after every other
// static may be gone.
Table& TheTable() {
    static Table* pTable = new Table;
    return *pTable;
}

std::uintptr_t Key(HGDIOBJ h) {
    return reinterpret_cast<std::uintptr_t>(h);
}

}  // namespace

// The pointer stays valid while other records come and go, since unordered_map does not move its
// elements, but it dies with its own record.
GdiRecord* LookupGdi(HGDIOBJ hObject) {
    auto& records = TheTable().records;
    auto it = records.find(Key(hObject));
    return it == records.end() ? nullptr : &it->second;
}

HGDIOBJ NewGdi(GdiRecord record) {
    Table& t = TheTable();
    const std::uintptr_t id = t.nNext++;
    t.records.emplace(id, std::move(record));
    return reinterpret_cast<HGDIOBJ>(id);
}

bool FreeGdi(HGDIOBJ hObject) {
    auto& records = TheTable().records;
    auto it = records.find(Key(hObject));
    if (it == records.end() || it->second.bStock) {
        return false;
    }
    if (CGdiObject* pTemp = it->second.pTempWrapper) {
        // Cleared before the delete: the wrapper's destructor calls DeleteObject, which would
        // otherwise come back here for the same record.
        pTemp->m_hObject = nullptr;
        delete pTemp;
    }
    if (CGdiObject* pOwner = it->second.pOwner) {
        // An owner is emptied but not deleted, as its lifetime belongs to whoever made it.
        pOwner->m_hObject = nullptr;
    }
    records.erase(it);
    return true;
}

const QFont& FontOf(GdiRecord& record) {
    if (!record.font) {
        record.font = QFontFromLogFont(record.lf);
    }
    return *record.font;
}

QFont FontOfHandle(HFONT hFont) {
    GdiRecord* p = LookupGdi(hFont);
    if (p == nullptr || p->kind != GdiKind::Font) {
        // A null, dead or non-font handle falls back to the system font, whose stock record
        // FreeGdi refuses to erase.
        p = LookupGdi(GetStockObject(SYSTEM_FONT));
    }
    return FontOf(*p);
}

// References returned earlier by FontOf end here; the next call builds the font anew from the
// record's LOGFONT.
void DropGdiQtCaches() {
    for (auto& [id, record] : TheTable().records) {
        record.font.reset();
    }
}

QImage LoadResourceImage(const char* pszFolder, const char* pszName) {
    if (pszName == nullptr || *pszName == '\0') {
        return {};
    }
    const QString path =
        QStringLiteral(":/%1/%2.xpm").arg(QLatin1String(pszFolder), QLatin1String(pszName));
    QImage image(path);
    if (image.isNull()) {
        return {};
    }
    if (image.hasAlphaChannel()) {
        // A bitmap has no transparency: what an image leaves open shows the window colour.
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter p(&opaque);
        p.drawImage(0, 0, image);
        return opaque;
    }
    // One opaque format for every loaded image, the same one CreateBitmap uses.
    return image.convertToFormat(QImage::Format_RGB32);
}
