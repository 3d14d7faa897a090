#pragma once
// The windows that the heads-up display, the world objects and the window manager reach by
// class and that once stood here as placeholders: inventory, stats, loot, settings, the
// vendors and the spell windows. Each is now a class of its own in this folder.

#include "game/ui/ui_window.h"
#include "game/ui/windows/enchant_item_window.h"
#include "game/ui/windows/inventory_popup.h"
#include "game/ui/windows/item_vendor_window.h"
#include "game/ui/windows/loot_preview.h"
#include "game/ui/windows/settings_window.h"
#include "game/ui/windows/spell_windows.h"
#include "game/ui/windows/stats_popup.h"
