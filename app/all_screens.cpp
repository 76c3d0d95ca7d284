/*
 * Pairs the name of each screen with the function that builds its scene, in one fixed table, so
 * that a caller can go through the screens without knowing their classes. Nothing is built here: a
 * scene comes into being when the caller calls an entry's `create`.
 */
#include "app/all_screens.h"

#include "menus/level_screen.h"
#include "menus/main_screen.h"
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

std::span<const ScreenFactory> allScreens() {
    // Static, because the returned span only points at the array: a plain local would be gone on
    // return and leave the span dangling.
    static const ScreenFactory screens[] = {
        {"Main_screen", &Main_screen::createScene},
        {"Level_screen", &Level_screen::createScene},
        {"RoomCleaning", &RoomCleaning::createScene},
        {"BedRoomCleaning", &BedRoomCleaning::createScene},
        {"BathroomCleaning", &BathroomCleaning::createScene},
        {"BathRoom_BathTabView", &BathRoom_BathTabView::createScene},
        {"BathRoom_ToiletView", &BathRoom_ToiletView::createScene},
        {"BathRoom_WashbasinView", &BathRoom_WashbasinView::createScene},
        {"KitchenView", &KitchenView::createScene},
        {"KitchenZoomView", &KitchenZoomView::createScene},
        {"FlowerView", &FlowerView::createScene},
        {"FlowerZoomView", &FlowerZoomView::createScene},
    };
    return screens;
}
