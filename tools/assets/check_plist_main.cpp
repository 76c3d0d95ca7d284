// glintvale_check_plist NAME FILE IMAGE_MANIFEST
// Fails, naming the effect, when a particle definition would not load or
// would show nothing.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "asset_checks.hpp"

// Exits with 2 for a wrong argument count, 1 for a missing file or a failed check, and 0 when the
// definition passes.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s NAME FILE IMAGE_MANIFEST\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "error: particle file %s is missing (%s)\n", name.c_str(), argv[2]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string problem;
    // The manifest is read before the definition is judged, because texture names are checked
    // against it. Its message stands alone after a colon, while a definition's problem continues
    // the sentence.
    auto images = glintvale::assets::readImageNames(argv[3], problem);
    if (!images) {
        std::fprintf(stderr, "error: particle file %s: %s\n", name.c_str(), problem.c_str());
        return 1;
    }
    if (auto p = glintvale::assets::checkParticleDefinition(text.str(), *images)) {
        std::fprintf(stderr, "error: particle file %s %s\n", name.c_str(), p->c_str());
        return 1;
    }
    return 0;
}
