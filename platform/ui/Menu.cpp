// SPDX-License-Identifier: MIT
// Menu resources: the parser of the menu text, loading by name, and the Qt menus built from it.
#include "platform/ui/Menu.h"

#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <QtWidgets/QMenu>

#include <cctype>
#include <map>
#include <memory>

#include "platform/ui/ResourceText.h"
#include "platform/ui/qt/MenuBuild.h"

namespace {

using rsrc::Trim;

// Turns menu text into a tree of items, and such a tree into Qt menus. LoadMenu reads a resource,
// has ParseMenuResource build the tree and keeps it under a new handle; GetMenuItems lends the
// tree out until DestroyMenu erases it. BuildMenuBar walks a tree and makes an action for each
// command, with the command id as the action's data. The two state functions later search the
// built menus for that id, without going back to the tree.
bool StartsWithWord(std::string_view s, std::string_view word) {
    return s.substr(0, word.size()) == word &&
           (s.size() == word.size() || std::isspace(static_cast<unsigned char>(s[word.size()])));
}

// A double-quoted text at the start of s; "" inside it stands for one quote.
bool TakeQuoted(std::string_view& s, std::string& out) {
    if (s.empty() || s.front() != '"') {
        return false;
    }
    out.clear();
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '"') {
            // The doubled quote has to be tested before the closing one: "a ""b""" yields a "b",
            // and the last quote ends the text.
            if (i + 1 < s.size() && s[i + 1] == '"') {
                out += '"';
                ++i;
                continue;
            }
            // s moves only once the closing quote is found. Without one it stays as it was, though
            // out already holds the characters read.
            s.remove_prefix(i + 1);
            return true;
        }
        // "\t" parts the item's text from its key, as the old resource compiler reads it.
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 't') {
            out += '\t';
            ++i;
            continue;
        }
        // Any other backslash is copied as it stands, and it does not escape a quote that follows
        // it.
        out += s[i];
    }
    return false;
}

struct Loaded {
    std::vector<MenuItem> items;
};
// The map is never freed, so it can still be used while static objects are being destroyed.
std::map<std::uintptr_t, std::unique_ptr<Loaded>>& Menus() {
    static auto* p = new std::map<std::uintptr_t, std::unique_ptr<Loaded>>;
    return *p;
}
// Handles count up and are not given out again after DestroyMenu, so an old handle finds nothing
// instead of another menu.
std::uintptr_t g_nNextMenu = 0x100;

}  // namespace

// Reads line by line with a stack of the item lists still open: the bottom one is the result, the
// top one takes the next item. A failure empties the menu and puts the line and reason in error;
// success leaves error untouched.
bool ParseMenuResource(std::string_view text, std::vector<MenuItem>& menu, std::string& error,
                       std::span<const ResourceSymbol> symbols) {
    menu.clear();
    std::vector<std::vector<MenuItem>*> open;
    bool bHeader = false;
    int nLine = 0;
    auto fail = [&](const char* what) {
        error = "line " + std::to_string(nLine) + ": " + what;
        menu.clear();
        return false;
    };
    while (!text.empty()) {
        std::string_view line = rsrc::TakeLine(text);
        // Blank and comment lines count too, so that the number in an error matches the text.
        ++nLine;
        if (line.empty() || line.substr(0, 2) == "//") {
            continue;
        }
        if (!bHeader) {
            if (!StartsWithWord(line, "MENU")) {
                return fail("expected MENU and the menu's name");
            }
            bHeader = true;
            open.push_back(&menu);
            continue;
        }
        if (open.empty()) {
            return fail("text after the menu's last END");
        }
        if (line == "END") {
            if (open.size() == 1) {
                return fail("END without its POPUP");
            }
            open.pop_back();
            continue;
        }
        if (StartsWithWord(line, "POPUP")) {
            std::string_view rest = Trim(line.substr(5));
            MenuItem item;
            item.bPopup = true;
            if (!TakeQuoted(rest, item.strText) || !Trim(rest).empty()) {
                return fail("POPUP wants one quoted text");
            }
            open.back()->push_back(std::move(item));
            // The pointer into the parent's vector stays good because the parent gets no further
            // item until this list is popped. Pushing to a lower list while this one is open could
            // move the item and leave the pointer dangling.
            open.push_back(&open.back()->back().items);
            continue;
        }
        if (StartsWithWord(line, "MENUITEM")) {
            std::string_view rest = Trim(line.substr(8));
            MenuItem item;
            if (rest == "SEPARATOR") {
                item.bSeparator = true;
            } else {
                if (!TakeQuoted(rest, item.strText)) {
                    return fail("MENUITEM wants a quoted text");
                }
                rest = Trim(rest);
                if (rest.empty() || rest.front() != ',') {
                    return fail("MENUITEM wants a comma and a command id after its text");
                }
                rest = Trim(rest.substr(1));
                long v = 0;
                if (!ResolveResourceId(rest, symbols, v)) {
                    return fail("the command id must be a number or a name the program defines");
                }
                // Zero is kept out of the ids because FillMenu reports it through onSelect when a
                // menu closes.
                if (v <= 0 || v > 0xFFFF) {
                    return fail("the command id must be from 1 to 65535");
                }
                item.nID = static_cast<UINT>(v);
            }
            // With one list open, only the menu's own top level is there, which takes pop-ups
            // alone. Separators are refused there as well.
            if (open.size() < 2) {
                return fail("MENUITEM outside a POPUP");
            }
            open.back()->push_back(std::move(item));
            continue;
        }
        return fail("expected POPUP, MENUITEM or END");
    }
    if (!bHeader) {
        return fail("no MENU");
    }
    // The list opened by the MENU line has no END of its own, so it alone must be left. Two
    // unclosed pop-ups would leave three.
    if (open.size() != 1) {
        return fail("a POPUP lacks its END");
    }
    return true;
}

HMENU LoadMenu(HINSTANCE, const char* lpszMenuName) {
    if (lpszMenuName == nullptr) {
        return nullptr;
    }
    QFile file(QStringLiteral(":/menu/%1.menu").arg(QLatin1String(lpszMenuName)));
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    auto loaded = std::make_unique<Loaded>();
    std::string error;
    if (!ParseMenuResource(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
            loaded->items, error, GetResourceSymbols())) {
        qWarning("menu %s: %s", lpszMenuName, error.c_str());
        return nullptr;
    }
    // The handle is taken only after a successful parse, so a failed load uses up no number and
    // stores nothing.
    const std::uintptr_t id = g_nNextMenu++;
    Menus().emplace(id, std::move(loaded));
    return reinterpret_cast<HMENU>(id);
}

// The reference is good until DestroyMenu is called for the handle; loading other menus does not
// move the items. An unknown handle gives a shared empty list.
const std::vector<MenuItem>& GetMenuItems(HMENU hMenu) {
    static const std::vector<MenuItem> kNone;
    auto it = Menus().find(reinterpret_cast<std::uintptr_t>(hMenu));
    return it == Menus().end() ? kNone : it->second->items;
}

// FALSE for a handle that is unknown or already destroyed. Menus built from the items keep
// working, as their actions hold copies of the texts and ids.
BOOL DestroyMenu(HMENU hMenu) {
    return Menus().erase(reinterpret_cast<std::uintptr_t>(hMenu)) != 0 ? TRUE : FALSE;
}

namespace {

// An item's action: its text, its key after a tab ("&Print\tCtrl+P"), its command id kept for
// the states the frame sets, and the news of it being chosen or highlighted.
QAction* AddCommand(QWidget* pMenu, const MenuItem& item, const MenuCallbacks& calls) {
    const std::string& text = item.strText;
    const std::size_t nTab = text.find('\t');
    // Without a tab nTab is npos, and substr then takes the whole text.
    auto* a = new QAction(QString::fromUtf8(text.substr(0, nTab).c_str()), pMenu);
    if (nTab != std::string::npos) {
        a->setShortcut(QKeySequence(QString::fromUtf8(text.substr(nTab + 1).c_str())));
        a->setShortcutContext(Qt::WindowShortcut);
        // Qt writes the key beside the text itself.
    }
    // The lambdas copy the id instead of referring to the item, which may be gone by the time the
    // action fires.
    const UINT nID = item.nID;
    a->setData(nID);
    pMenu->addAction(a);
    QObject::connect(a, &QAction::triggered, a, [calls, nID] { calls.onCommand(nID); });
    // onSelect and onPopup are optional and tested before they are connected. onCommand is called
    // untested, so the caller must supply it.
    if (calls.onSelect) {
        QObject::connect(a, &QAction::hovered, a, [calls, nID] { calls.onSelect(nID); });
    }
    return a;
}

void FillMenu(QMenu* pMenu, const std::vector<MenuItem>& items, const MenuCallbacks& calls) {
    // The recursion passes the callbacks on, so this runs for nested pop-ups too, just before each
    // one shows and in time to update its items' states.
    if (calls.onPopup) {
        QObject::connect(pMenu, &QMenu::aboutToShow, pMenu, [calls] { calls.onPopup(); });
    }
    if (calls.onSelect) {
        QObject::connect(pMenu, &QMenu::aboutToHide, pMenu, [calls] { calls.onSelect(0); });
    }
    for (const MenuItem& item : items) {
        if (item.bSeparator) {
            pMenu->addSeparator();
        } else if (item.bPopup) {
            FillMenu(pMenu->addMenu(QString::fromUtf8(item.strText.c_str())), item.items, calls);
        } else {
            AddCommand(pMenu, item, calls);
        }
    }
}

// Goes down into submenus and calls fn for every action with the id, not just the first. The
// action that opens a submenu is not itself reported. The isValid test matters for id 0, since
// toUInt gives 0 for an action without data.
void ForEachCommand(QWidget* pMenu, UINT nID, const std::function<void(QAction*)>& fn) {
    for (QAction* a : pMenu->actions()) {
        if (QMenu* pSub = a->menu()) {
            ForEachCommand(pSub, nID, fn);
        } else if (!a->isSeparator() && a->data().isValid() && a->data().toUInt() == nID) {
            fn(a);
        }
    }
}

}  // namespace

void BuildMenuBar(QMenuBar* pBar, const std::vector<MenuItem>& items, const MenuCallbacks& calls) {
    for (const MenuItem& item : items) {
        if (item.bPopup) {
            FillMenu(pBar->addMenu(QString::fromUtf8(item.strText.c_str())), item.items, calls);
        } else if (!item.bSeparator) {
            AddCommand(pBar, item, calls);
        }
    }
}

// bCheck picks the one state that changes: the check mark from MF_CHECKED, or else the enabling
// from MF_GRAYED. The other flag is ignored. The result is false when no action has the id.
bool SetMenuCommandState(QMenuBar* pBar, UINT nID, UINT nFlags, bool bCheck) {
    bool bFound = false;
    ForEachCommand(pBar, nID, [&](QAction* a) {
        bFound = true;
        if (bCheck) {
            // Must come first, as Qt ignores setChecked on an action that is not checkable.
            a->setCheckable(true);
            a->setChecked((nFlags & MF_CHECKED) != 0);
        } else {
            a->setEnabled((nFlags & MF_GRAYED) == 0);
        }
    });
    return bFound;
}

UINT GetMenuCommandState(QMenuBar* pBar, UINT nID) {
    // All bits set means that no action has the id, while 0 means one that is enabled and
    // unchecked. If several share the id, the last one visited decides.
    UINT nState = 0xFFFFFFFF;
    ForEachCommand(pBar, nID, [&](QAction* a) {
        nState = (a->isChecked() ? MF_CHECKED : 0) | (a->isEnabled() ? 0 : MF_GRAYED);
    });
    return nState;
}
