// SPDX-License-Identifier: MIT
// Dialog template resources: the parser of the template text and loading by id.
#include "platform/ui/DialogTemplate.h"

#include <QtCore/QFile>

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "platform/ui/ResourceText.h"

namespace {

using rsrc::Trim;

// The leading word of a line and what follows it.
std::string_view TakeWord(std::string_view& s) {
    // Leaves s holding the trimmed rest, so a line with nothing after its word ends up empty,
    // which is how BEGIN and END are checked. Leading space would give an empty word.
    std::size_t n = 0;
    while (n < s.size() && !std::isspace(static_cast<unsigned char>(s[n]))) {
        ++n;
    }
    const std::string_view word = s.substr(0, n);
    s = Trim(s.substr(n));
    return word;
}

// The line's fields, split at the commas outside quotes. A quoted field keeps its quotes.
std::vector<std::string_view> SplitFields(std::string_view s) {
    std::vector<std::string_view> out;
    bool bQuoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"') {
            bQuoted = !bQuoted;
        } else if (s[i] == ',' && !bQuoted) {
            out.push_back(Trim(s.substr(start, i - start)));
            start = i + 1;
        }
    }
    // A line that is not blank gets a last field even after a trailing comma: 1, 2, gives "1", "2"
    // and an empty field, which then fails the caller's count or number checks.
    if (!Trim(s).empty()) {
        out.push_back(Trim(s.substr(start)));
    }
    return out;
}

// A whole field that is one double-quoted text; "" inside stands for one quote.
bool Unquote(std::string_view s, std::string& out) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') {
        return false;
    }
    out.clear();
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] == '"') {
            // A quote inside the text must be doubled: "a""b" gives a"b, while "a"b" fails. The
            // bound i + 2 keeps the closing quote from being taken as the second of a pair.
            if (i + 2 < s.size() && s[i + 1] == '"') {
                ++i;
            } else {
                return false;
            }
        }
        out += s[i];
    }
    return true;
}

// Base 0 lets strtol read 0x10 as 16 and 010 as 8. The whole trimmed field must be used up, so 12a
// fails, as does an empty field.
bool Number(std::string_view s, long& v) {
    s = Trim(s);
    if (s.empty()) {
        return false;
    }
    const std::string text(s);
    char* end = nullptr;
    v = std::strtol(text.c_str(), &end, 0);
    return end != nullptr && *end == '\0';
}

struct NamedStyle {
    const char* pszName;
    DWORD dwValue;
};
// A style without a name here can still be written as a number, since Styles falls back to Number.
constexpr NamedStyle kStyles[] = {
    {"WS_POPUP", WS_POPUP},         {"WS_CHILD", WS_CHILD},
    {"WS_VISIBLE", WS_VISIBLE},     {"WS_DISABLED", WS_DISABLED},
    {"WS_CAPTION", WS_CAPTION},     {"WS_BORDER", WS_BORDER},
    {"WS_SYSMENU", WS_SYSMENU},     {"WS_GROUP", WS_GROUP},
    {"WS_TABSTOP", WS_TABSTOP},     {"DS_MODALFRAME", DS_MODALFRAME},
    {"DS_SETFONT", DS_SETFONT},     {"ES_LEFT", ES_LEFT},
    {"ES_UPPERCASE", ES_UPPERCASE}, {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
    {"ES_READONLY", ES_READONLY},
};

// Names and numbers joined by "|".
bool Styles(std::string_view s, DWORD& out) {
    out = 0;
    while (true) {
        const std::size_t bar = s.find('|');
        // Without a bar, find gives npos and substr takes the whole rest. An empty part is neither
        // a name nor a number, so an empty list or a trailing bar fails.
        const std::string_view part = Trim(s.substr(0, bar));
        bool bKnown = false;
        for (const NamedStyle& n : kStyles) {
            if (part == n.pszName) {
                out |= n.dwValue;
                bKnown = true;
            }
        }
        long v = 0;
        if (!bKnown) {
            if (!Number(part, v)) {
                return false;
            }
            out |= static_cast<DWORD>(v);
        }
        if (bar == std::string_view::npos) {
            return true;
        }
        s.remove_prefix(bar + 1);
    }
}

// bText marks the kinds whose line has a quoted text before the id, which moves the other fields
// along by one.
struct ControlKind {
    const char* pszKeyword;
    DlgItemClass cls;
    DWORD dwStyle;
    bool bText;
};
constexpr ControlKind kControls[] = {
    {"DEFPUSHBUTTON", DlgItemClass::Button, BS_DEFPUSHBUTTON, true},
    {"PUSHBUTTON", DlgItemClass::Button, BS_PUSHBUTTON, true},
    {"AUTORADIOBUTTON", DlgItemClass::Button, BS_AUTORADIOBUTTON, true},
    {"AUTOCHECKBOX", DlgItemClass::Button, BS_AUTOCHECKBOX, true},
    {"GROUPBOX", DlgItemClass::Button, BS_GROUPBOX, true},
    {"LTEXT", DlgItemClass::Static, SS_LEFT, true},
    {"CTEXT", DlgItemClass::Static, SS_CENTER, true},
    {"EDITTEXT", DlgItemClass::Edit, ES_LEFT, false},
};

}  // namespace

// Reads line by line through four states: header, attributes, items, done. dlg is reset at the
// start; a failure clears its items but may leave the other fields partly filled, so use it after
// true alone.
bool ParseDialogResource(std::string_view text, DlgTemplate& dlg, std::string& error,
                         std::span<const ResourceSymbol> symbols) {
    dlg = DlgTemplate{};
    enum { kHeader, kAttributes, kItems, kDone } state = kHeader;
    int nLine = 0;
    auto fail = [&](const char* what) {
        error = "line " + std::to_string(nLine) + ": " + what;
        dlg.items.clear();
        return false;
    };
    while (!text.empty()) {
        std::string_view line = rsrc::TakeLine(text);
        // Counted before blank and comment lines are skipped, so a message names the line as it
        // stands in the text.
        ++nLine;
        if (line.empty() || line.substr(0, 2) == "//") {
            continue;
        }
        const std::string_view word = TakeWord(line);
        const std::vector<std::string_view> f = SplitFields(line);
        long v[6] = {};
        if (state == kHeader) {
            // Fields split at commas alone, so the id and x share the first one: DIALOG
            // IDD_PREFERENCES 0, 0, 266, 177 gives "IDD_PREFERENCES 0", "0", "266" and "177".
            // TakeWord then parts the id from x.
            if (word != "DIALOG" || f.size() != 4) {
                return fail("expected DIALOG, the template's id, x, y, width and height");
            }
            const std::string_view idAndX = f[0];
            std::string_view rest = idAndX;
            const std::string_view id = TakeWord(rest);
            if (!ResolveResourceId(id, symbols, v[0])) {
                return fail("the template's id must be a number or a name the program defines");
            }
            // A template's id must be positive, while a control's may be -1.
            if (v[0] <= 0 || !Number(rest, v[1]) || !Number(f[1], v[2]) || !Number(f[2], v[3]) ||
                !Number(f[3], v[4])) {
                return fail("the DIALOG line wants numbers");
            }
            dlg.nID = static_cast<UINT>(v[0]);
            dlg.x = static_cast<int>(v[1]);
            dlg.y = static_cast<int>(v[2]);
            dlg.cx = static_cast<int>(v[3]);
            dlg.cy = static_cast<int>(v[4]);
            state = kAttributes;
        } else if (state == kAttributes) {
            // These lines may come in any order, be left out or be repeated, the later one
            // replacing the earlier. FONT fills the record, but CreateFromTemplate uses it when
            // STYLE holds DS_SETFONT.
            if (word == "STYLE") {
                if (!Styles(line, dlg.dwStyle)) {
                    return fail("unknown style");
                }
            } else if (word == "CAPTION") {
                if (f.size() != 1 || !Unquote(f[0], dlg.strCaption)) {
                    return fail("CAPTION wants one quoted text");
                }
            } else if (word == "FONT") {
                if (f.size() != 2 || !Number(f[0], v[0]) || v[0] <= 0 ||
                    !Unquote(f[1], dlg.strFace)) {
                    return fail("FONT wants a point size and a quoted face name");
                }
                dlg.nPointSize = static_cast<int>(v[0]);
            } else if (word == "BEGIN" && line.empty()) {
                state = kItems;
            } else {
                return fail("expected STYLE, CAPTION, FONT or BEGIN");
            }
        } else if (state == kItems) {
            if (word == "END" && line.empty()) {
                state = kDone;
                continue;
            }
            const ControlKind* kind = nullptr;
            for (const ControlKind& k : kControls) {
                if (word == k.pszKeyword) {
                    kind = &k;
                }
            }
            if (kind == nullptr) {
                return fail("unknown control kind");
            }
            DlgItemTemplate item;
            item.cls = kind->cls;
            std::size_t i = 0;
            // The i++ steps over the text, so from here f[i] is the id for both forms of control
            // line.
            if (kind->bText && (f.empty() || !Unquote(f[i++], item.strText))) {
                return fail("the control wants a quoted text first");
            }
            // An AUTORADIOBUTTON line with a text, an id and four numbers has 6 fields and i = 1,
            // so 1 + 5 fits and there are no styles. An EDITTEXT line with 6 fields has i = 0, so
            // f[5] holds its styles.
            if (f.size() < i + 5 || f.size() > i + 6) {
                return fail("the control wants an id, x, y, width, height and optional styles");
            }
            if (!ResolveResourceId(f[i], symbols, v[0])) {
                return fail("the control's id must be a number or a name the program defines");
            }
            for (int k = 1; k < 5; ++k) {
                if (!Number(f[i + static_cast<std::size_t>(k)], v[k])) {
                    return fail("the control's rectangle must be numbers");
                }
            }
            DWORD dwExtra = 0;
            if (f.size() == i + 6 && !Styles(f[i + 5], dwExtra)) {
                return fail("unknown style");
            }
            item.nID = static_cast<int>(v[0]);
            item.x = static_cast<int>(v[1]);
            item.y = static_cast<int>(v[2]);
            item.cx = static_cast<int>(v[3]);
            item.cy = static_cast<int>(v[4]);
            // The line's styles are added to those of the keyword and cannot take one away.
            // WS_TABSTOP has to be listed, or FocusFirstTabStop passes the control over.
            item.dwStyle = WS_CHILD | WS_VISIBLE | kind->dwStyle | dwExtra;
            dlg.items.push_back(std::move(item));
        } else {
            return fail("text after the template's END");
        }
    }
    // Reached when the text ends too early, so the message carries the number of the last line
    // read, or 0 for an empty text.
    if (state != kDone) {
        return fail("the template lacks its BEGIN ... END");
    }
    return true;
}

// A resource that cannot be opened gives false without a message, while a malformed one is also
// reported through qWarning.
bool LoadDialogTemplate(UINT nID, DlgTemplate& dlg) {
    QFile file(QStringLiteral(":/dialogs/%1.dlg").arg(nID));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    std::string error;
    if (!ParseDialogResource(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), dlg, error,
            GetResourceSymbols())) {
        qWarning("dialog %u: %s", nID, error.c_str());
        return false;
    }
    // The resource is found by the number in its name, so the id inside must agree, or a template
    // stored under another's number would open in its place. dlg is already filled at this point.
    if (dlg.nID != nID) {
        qWarning("dialog %u: the template names itself %u", nID, dlg.nID);
        return false;
    }
    return true;
}
