/*
 * Binds each screen id to a printable name and to the static function that builds its scene, then
 * hands that table to the toolkit's navigation together with a way to make the settings panel.
 */
#include "app/all_screens.h"

#include "menus/level_screen.h"
#include "menus/main_screen.h"
#include "menus/setting_panel.h"
#include "rooms/bathroom/bathroom_cleaning.h"
#include "rooms/bathroom/bathtub_view.h"
#include "rooms/bathroom/toilet_view.h"
#include "rooms/bathroom/washbasin_view.h"
#include "rooms/garden/flower_view.h"
#include "rooms/garden/flower_zoom_view.h"
#include "rooms/kitchen/kitchen_view.h"
#include "rooms/kitchen/kitchen_zoom_view.h"
#include "rooms/living/bedroom_cleaning.h"
#include "rooms/living/room_cleaning.h"

using toolkit::ScreenId;

std::span<const ScreenFactory> allScreens() {
    // Static because the returned span only points at this array; a plain local one would be gone
    // by the time the caller read it. It is set up on the first call, and later calls share the
    // same storage.
    static const ScreenFactory screens[] = {
        {ScreenId::MainScreen, "Main_screen", &Main_screen::createScene},
        {ScreenId::RoomSelection, "Level_screen", &Level_screen::createScene},
        {ScreenId::LivingRoom, "RoomCleaning", &RoomCleaning::createScene},
        {ScreenId::Bedroom, "BedRoomCleaning", &BedRoomCleaning::createScene},
        {ScreenId::Bathroom, "BathroomCleaning", &BathroomCleaning::createScene},
        {ScreenId::BathtubCloseUp, "BathRoom_BathTabView", &BathRoom_BathTabView::createScene},
        {ScreenId::ToiletCloseUp, "BathRoom_ToiletView", &BathRoom_ToiletView::createScene},
        {ScreenId::WashbasinCloseUp, "BathRoom_WashbasinView",
         &BathRoom_WashbasinView::createScene},
        {ScreenId::Kitchen, "KitchenView", &KitchenView::createScene},
        {ScreenId::KitchenCloseUp, "KitchenZoomView", &KitchenZoomView::createScene},
        {ScreenId::Garden, "FlowerView", &FlowerView::createScene},
        {ScreenId::FlowerPotCloseUp, "FlowerZoomView", &FlowerZoomView::createScene},
    };
    return screens;
}

void installAllScreens() {
    // The panel goes in as a function that makes one when called, so navigation needs to know only
    // the SettingsOverlay type and not SettingPanel.
    toolkit::installScreens(
        {allScreens(), []() -> toolkit::SettingsOverlay* { return SettingPanel::create(); }});
}
