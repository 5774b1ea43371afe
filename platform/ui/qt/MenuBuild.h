// Private: a loaded menu as Qt menus.
#pragma once

#include <QtWidgets/QMenuBar>

#include <functional>

#include "platform/ui/Menu.h"

/// Fills the bar with the menu's pop-ups; choosing an item calls onCommand with its id.
void BuildMenuBar(QMenuBar* pBar, const std::vector<MenuItem>& items,
                  const std::function<void(UINT)>& onCommand);
