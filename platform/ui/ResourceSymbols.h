// SPDX-License-Identifier: MIT
// Names for the numbers in the program's resource texts: a menu item's command id, a dialog's
// template id and its controls' ids may be written as names, which the readers resolve
// through the table the program registers. Qt-free.
#pragma once

#include <span>
#include <string_view>

/// One name a resource text may write for an id.
struct ResourceSymbol {
    std::string_view name;
    int nValue;
};

/// Makes symbols the table that LoadMenu and LoadDialogTemplate resolve names through; the
/// program registers its table once, before it loads a resource. The table must outlive its use.
void SetResourceSymbols(std::span<const ResourceSymbol> symbols);
/// The registered table; empty until the program registers one.
std::span<const ResourceSymbol> GetResourceSymbols();

/// Resolves an id field of a resource text: a number (decimal, or hex after 0x), a name of
/// symbols, or one of the platform's own (IDOK, IDCANCEL). False for a name nobody defines
/// and for anything else.
bool ResolveResourceId(std::string_view field, std::span<const ResourceSymbol> symbols,
                       long& nValue);
