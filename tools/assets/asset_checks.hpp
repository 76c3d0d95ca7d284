// Checks the content pipeline applies to what it builds, shared by the build
// tools and the content tests so both enforce the same rules.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace glintvale::assets {

// An error message without the file's name; callers prefix the name they
// want the reader to see (the image or effect name, not a build path).
using Problem = std::optional<std::string>;

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top first
};

// Reads a PNG file into 8-bit RGBA; fills `problem` and returns nothing when
// the file is missing or is not a PNG stb_image can decode.
std::optional<Image> loadPng(const std::string& path, std::string& problem);

// A rendered image is right when it has exactly the listed size and draws
// something; a full-screen background must also be opaque everywhere, since
// a gap would show the clear colour at the screen's edge.
Problem checkImage(const Image& image, int width, int height, bool mustBeOpaque);
Problem checkPngFile(const std::string& path, int width, int height, bool mustBeOpaque);

// "#RRGGBB" or "#RRGGBBAA".
std::optional<Rgba> parseHexColour(const std::string& text);

// A plain rounded card of the given size and colour with a darker rim, for
// an image whose drawing is not made yet.
Image makePlaceholder(int width, int height, Rgba colour);
Problem writePng(const std::string& path, const Image& image);

// Checks a particle definition (XML property list in the game's key set).
// `knownImages` is the set of image names the pipeline builds; the texture
// must be one of them.
Problem checkParticleDefinition(const std::string& xmlText, const std::set<std::string>& knownImages);

// Image names from a manifest written by the build: one "name width height"
// a line.
std::optional<std::set<std::string>> readImageNames(const std::string& manifestPath, std::string& problem);

// The keys a particle definition may carry.
const std::vector<std::string>& particleKeys();

}  // namespace glintvale::assets
