// glintvale_placeholder_png NAME FILE WIDTH HEIGHT #RRGGBB
// Writes a plain rounded card so a screen can be laid out with its images'
// real sizes before their drawings exist.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "asset_checks.hpp"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s NAME FILE WIDTH HEIGHT #RRGGBB\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    const auto colour = glintvale::assets::parseHexColour(argv[5]);
    if (!colour) {
        std::fprintf(stderr, "error: placeholder %s: colour '%s' is not #RRGGBB\n", name.c_str(),
                     argv[5]);
        return 1;
    }
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "error: placeholder %s: size %sx%s is not positive\n", name.c_str(),
                     argv[3], argv[4]);
        return 1;
    }
    if (auto p = glintvale::assets::writePng(
            argv[2], glintvale::assets::makePlaceholder(width, height, *colour))) {
        std::fprintf(stderr, "error: placeholder %s %s\n", name.c_str(), p->c_str());
        return 1;
    }
    return 0;
}
