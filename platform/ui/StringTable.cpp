// SPDX-License-Identifier: MIT
// Qt reads the compiled-in file; the parsing is Qt-free.
#include "platform/ui/StringTable.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cstring>

#include "platform/ui/ResourceText.h"

namespace {

// "BEGIN" and "END" are lines of their own; "STRINGTABLE" opens the table.
enum class Section { Header, Begin, Lines, Done };

// A double-quoted text making up all of s; "" inside it stands for one quote.
bool WholeQuoted(std::string_view s, std::string& out) {
    // The length test keeps a lone quote out, which would otherwise count as both the opening and
    // the closing one.
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') {
        return false;
    }
    out.clear();
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] == '"') {
            // A quote inside must be the first of a pair lying wholly before the closing quote.
            // For the six characters "a""b" the pair is at 2 and 3 and gives a"b; in "a"" the
            // second quote of the pair would be the closing one, so the text is refused.
            if (i + 2 >= s.size() || s[i + 1] != '"') {
                return false;
            }
            ++i;
        }
        out += s[i];
    }
    return true;
}

}  // namespace

// Walks the text line by line through the sections in order, skipping empty and comment lines in
// each of them. On success error is left as it was, so callers should go by the return value.
bool ParseStringTable(std::string_view text, std::vector<StringResource>& table, std::string& error,
                      std::span<const ResourceSymbol> symbols) {
    table.clear();
    Section section = Section::Header;
    int nLine = 0;
    // Clears the table as well, so a failure halfway through never hands back the entries read
    // before it.
    auto fail = [&](const char* what) {
        error = "line " + std::to_string(nLine) + ": " + what;
        table.clear();
        return false;
    };
    while (!text.empty()) {
        const std::string_view line = rsrc::TakeLine(text);
        ++nLine;
        if (line.empty() || line.substr(0, 2) == "//") {
            continue;
        }
        switch (section) {
            case Section::Header:
                if (line != "STRINGTABLE") {
                    return fail("expected STRINGTABLE");
                }
                section = Section::Begin;
                break;
            case Section::Begin:
                if (line != "BEGIN") {
                    return fail("expected BEGIN");
                }
                section = Section::Lines;
                break;
            case Section::Lines: {
                if (line == "END") {
                    section = Section::Done;
                    break;
                }
                // The first comma ends the id, so later commas belong to the quoted text.
                const std::size_t nComma = line.find(',');
                long nValue = 0;
                StringResource s;
                if (nComma == std::string_view::npos ||
                    !ResolveResourceId(rsrc::Trim(line.substr(0, nComma)), symbols, nValue) ||
                    nValue < 0 || !WholeQuoted(rsrc::Trim(line.substr(nComma + 1)), s.strText)) {
                    return fail("expected an id, a comma and a quoted text");
                }
                s.nID = static_cast<UINT>(nValue);
                if (std::any_of(table.begin(), table.end(),
                                [&](const StringResource& t) { return t.nID == s.nID; })) {
                    return fail("an id given twice");
                }
                table.push_back(std::move(s));
                break;
            }
            case Section::Done:
                return fail("text after the table's END");
        }
    }
    // Reached when the text runs out early, which includes an empty text.
    if (section != Section::Done) {
        return fail("the table has no END");
    }
    return true;
}

int LoadString(HINSTANCE, UINT nID, char* lpBuffer, int nBufferMax) {
    // Read once: a malformed table is told once and leaves every string empty.
    static const std::vector<StringResource> table = [] {
        std::vector<StringResource> t;
        QFile file(QStringLiteral(":/strings/TARNWICK.str"));
        // A resource that can't be opened gives an empty table without a warning; later calls
        // don't try again, since the static is already set.
        if (!file.open(QIODevice::ReadOnly)) {
            return t;
        }
        const QByteArray bytes = file.readAll();
        std::string error;
        if (!ParseStringTable(
                std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), t,
                error, GetResourceSymbols())) {
            qWarning("string table: %s", error.c_str());
        }
        return t;
    }();
    if (lpBuffer == nullptr || nBufferMax <= 0) {
        return 0;
    }
    // Set before the search, so an unknown id still leaves a terminated, empty text.
    lpBuffer[0] = '\0';
    const auto it = std::find_if(table.begin(), table.end(),
                                 [nID](const StringResource& s) { return s.nID == nID; });
    if (it == table.end()) {
        return 0;
    }
    // One byte is kept for the NUL: a 10-byte text in a buffer of 8 is cut to 7 bytes, and 7 is
    // returned.
    const std::size_t n = std::min(it->strText.size(), static_cast<std::size_t>(nBufferMax - 1));
    std::memcpy(lpBuffer, it->strText.data(), n);
    lpBuffer[n] = '\0';
    return static_cast<int>(n);
}
