// glintvale_check_png NAME FILE WIDTH HEIGHT [opaque]
// Fails, naming the image, when a rendered PNG is not what its list says.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "asset_checks.hpp"

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s NAME FILE WIDTH HEIGHT [opaque]\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    const bool opaque = argc == 6 && std::string(argv[5]) == "opaque";
    if (auto problem = glintvale::assets::checkPngFile(argv[2], width, height, opaque)) {
        std::fprintf(stderr, "error: image %s %s\n", name.c_str(), problem->c_str());
        return 1;
    }
    return 0;
}
