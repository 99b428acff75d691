#pragma once

// The shop that a program of shop/ (an updater or a dumper main) is built for: the build names
// its settings, weaponShop or armourShop of shop_settings.h, in GAMEDATA_SHOP.

#include "shop/shop_settings.h"

#ifndef GAMEDATA_SHOP
#error "a shop program is built with the settings of its shop (GAMEDATA_SHOP)"
#endif
constexpr const ShopSettings& shop = GAMEDATA_SHOP;
