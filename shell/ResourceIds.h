// SPDX-License-Identifier: MIT
// The names the program's menu and dialog resources write for their ids, made from the same
// lists as the constants, so a resource and the code cannot disagree on a number.
#pragma once

#include "platform/ui/ResourceSymbols.h"
#include "shell/Commands.h"
#include "shell/DialogIds.h"

#define TARNWICK_RESOURCE_SYMBOL(name, id) ResourceSymbol{#name, static_cast<int>(id)},
/// Every command, dialog and control id by name; the application object registers it.
inline constexpr ResourceSymbol kResourceIds[] = {
    TARNWICK_COMMAND_IDS(TARNWICK_RESOURCE_SYMBOL) TARNWICK_DIALOG_IDS(TARNWICK_RESOURCE_SYMBOL)
        TARNWICK_CONTROL_IDS(TARNWICK_RESOURCE_SYMBOL)};
#undef TARNWICK_RESOURCE_SYMBOL
