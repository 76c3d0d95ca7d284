// Checks of a room's built pictures where the room puts them, for the
// rooms' art tests: read as files, no game needed.
#pragma once

#include <string>

#include "asset_checks.hpp"

namespace testing_support {

// A built image by name; an empty image (and a test failure) if it does not
// load.
glintvale::assets::Image loadBuiltImage(const std::string& name);

// The mean colour change the dirt makes to the room picture `bg` under it,
// over the pixels it covers, when drawn centred at design (cx, cy) at
// `opacity` (0..1): 0 = invisible, 441 = black on white. The room picture's
// centre sits at design (384, 512); design y grows upwards, rows downwards.
double visibleChange(const glintvale::assets::Image& bg, const glintvale::assets::Image& dirt,
                     float cx, float cy, double opacity);

}  // namespace testing_support
