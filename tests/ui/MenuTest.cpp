// SPDX-License-Identifier: MIT
// The menu resource format: what it reads and what it refuses.
#include <gtest/gtest.h>

#include "platform/ui/Menu.h"
#include "platform/ui/StringTable.h"
#include "tests/ui/UiTestSupport.h"

namespace {

// Feeds short texts to the menu parser and the string table parser and checks both the structures
// they build and the errors they give. Each parser fills a vector and an error string owned by the
// caller and returns whether it succeeded; a symbol table, where one is passed, turns names into
// ids. Malformed texts are listed as cases that pair the input with a piece of the message it must
// cause. A refused text must leave the vector empty, even if it held an earlier result.
TEST(MenuResource, ReadsPopupsItemsSeparatorsAndQuotes) {
    const char* text =
        "// a comment\n"
        "MENU TEST\n"
        "POPUP \"&File\"\n"
        "    MENUITEM \"&Open\", 10\n"
        "    MENUITEM SEPARATOR\n"
        "    POPUP \"More\"\n"
        "        MENUITEM \"Say \"\"hi\"\"\", 11\n"
        "    END\n"
        "END\n"
        "POPUP \"&Help\"\n"
        "    MENUITEM \"&About\", 65535\n"
        "END\n";
    std::vector<MenuItem> menu;
    std::string error;
    ASSERT_TRUE(ParseMenuResource(text, menu, error)) << error;
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].strText, "&File");
    ASSERT_EQ(menu[0].items.size(), 3u);
    EXPECT_EQ(menu[0].items[0].nID, 10u);
    EXPECT_TRUE(menu[0].items[1].bSeparator);
    ASSERT_TRUE(menu[0].items[2].bPopup);
    // Inside a quoted text a doubled quote stands for one: in "Say ""hi""" the first and last
    // quotes delimit and each pair between them yields a single quote.
    EXPECT_EQ(menu[0].items[2].items[0].strText, "Say \"hi\"");
    EXPECT_EQ(menu[1].items[0].nID, 65535u);
}

TEST(MenuResource, RefusesMalformedTextNamingTheLine) {
    struct Case {
        const char* text;
        const char* where;
    };
    // In order: no MENU header, an item without an id, id 0, letters after the digits, an item
    // outside a popup, an END with nothing open, a popup left open, an unquoted title, an unknown
    // word. The open popup is found only at the end of the text, so its message names what is
    // lacking instead of a line.
    const Case cases[] = {
        {"POPUP \"A\"\nEND\n", "line 1"},
        {"MENU M\nPOPUP \"A\"\n  MENUITEM \"x\"\n", "line 3"},
        {"MENU M\nPOPUP \"A\"\n  MENUITEM \"x\", 0\nEND\n", "line 3"},
        {"MENU M\nPOPUP \"A\"\n  MENUITEM \"x\", 12z\nEND\n", "line 3"},
        {"MENU M\nMENUITEM \"x\", 1\n", "line 2"},
        {"MENU M\nEND\n", "line 2"},
        {"MENU M\nPOPUP \"A\"\n  MENUITEM \"x\", 1\n", "lacks its END"},
        {"MENU M\nPOPUP A\nEND\n", "line 2"},
        {"MENU M\nBOGUS\n", "line 2"},
    };
    for (const Case& c : cases) {
        std::vector<MenuItem> menu;
        std::string error;
        EXPECT_FALSE(ParseMenuResource(c.text, menu, error)) << c.text;
        EXPECT_NE(error.find(c.where), std::string::npos) << c.text << " -> " << error;
        EXPECT_TRUE(menu.empty());
    }
}

TEST(MenuResource, ResolvesCommandNamesThroughTheTableItIsGivenAndRefusesOthers) {
    constexpr ResourceSymbol kTable[] = {{"IDM_OPEN", 10}, {"IDM_BAD", 0}};
    const char* text = "MENU M\nPOPUP \"A\"\n  MENUITEM \"Open\", IDM_OPEN\nEND\n";
    std::vector<MenuItem> menu;
    std::string error;
    ASSERT_TRUE(ParseMenuResource(text, menu, error, kTable)) << error;
    ASSERT_EQ(menu.size(), 1u);
    ASSERT_EQ(menu[0].items.size(), 1u);
    EXPECT_EQ(menu[0].items[0].nID, 10u);

    struct Case {
        const char* text;
        std::span<const ResourceSymbol> table;
    };
    // The same text without a table, a name the table lacks, and a name that stands for 0, which
    // is refused just as a written 0 is.
    const Case cases[] = {
        {text, {}},
        {"MENU M\nPOPUP \"A\"\n  MENUITEM \"Open\", IDM_SHUT\nEND\n", kTable},
        {"MENU M\nPOPUP \"A\"\n  MENUITEM \"Open\", IDM_BAD\nEND\n", kTable},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ParseMenuResource(c.text, menu, error, c.table)) << c.text;
        EXPECT_NE(error.find("line 3"), std::string::npos) << c.text << " -> " << error;
        // The first case starts with the menu from the successful parse above, so the parser
        // itself must clear it.
        EXPECT_TRUE(menu.empty());
    }
}

TEST(MenuResource, AMissingResourceLoadsNoMenu) {
    EXPECT_EQ(LoadMenu(nullptr, "NO_SUCH_MENU"), nullptr);
    // A null menu is accepted and has no items, so the result of a failed LoadMenu can be passed
    // on unchecked.
    EXPECT_TRUE(GetMenuItems(nullptr).empty());
}

}  // namespace

// A string table: its lines by id, names through the table given, "" as a quote, "\t" read as
// a menu item's key separator; and what is malformed refused, naming the line.
TEST(StringTable, ReadsItsLinesAndRefusesWhatIsMalformed) {
    constexpr ResourceSymbol kTable[] = {{"IDM_OPEN", 10}};
    const char* text =
        "// c\nSTRINGTABLE\nBEGIN\n    IDM_OPEN, \"Opens \"\"it\"\"\"\n    7, \"Seven, "
        "then\"\nEND\n";
    std::vector<StringResource> table;
    std::string error;
    ASSERT_TRUE(ParseStringTable(text, table, error, kTable)) << error;
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].nID, 10u);
    EXPECT_EQ(table[0].strText, "Opens \"it\"");
    EXPECT_EQ(table[1].nID, 7u);
    // The comma inside the quotes belongs to the text; only the one after the id separates.
    EXPECT_EQ(table[1].strText, "Seven, then");
    struct Case {
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {"BEGIN\nEND\n", "line 1"},
        {"STRINGTABLE\n1, \"a\"\nEND\n", "line 2"},
        {"STRINGTABLE\nBEGIN\n1 \"a\"\nEND\n", "line 3"},
        {"STRINGTABLE\nBEGIN\nIDM_SHUT, \"a\"\nEND\n", "line 3"},
        {"STRINGTABLE\nBEGIN\n1, \"a\nEND\n", "line 3"},
        {"STRINGTABLE\nBEGIN\n1, \"a\" b\nEND\n", "line 3"},
        {"STRINGTABLE\nBEGIN\n1, \"a\"\n1, \"b\"\nEND\n", "line 4"},
        {"STRINGTABLE\nBEGIN\n1, \"a\"\n", "no END"},
        {"STRINGTABLE\nBEGIN\nEND\nmore\n", "line 4"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ParseStringTable(c.text, table, error, kTable)) << c.text;
        EXPECT_NE(error.find(c.where), std::string::npos) << c.text << " -> " << error;
        // The table still holds the two strings read above when the first case runs, so this fails
        // unless a refusal empties it.
        EXPECT_TRUE(table.empty());
    }
}
