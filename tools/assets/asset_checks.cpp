/*
 * Judges PNG images and XML particle definitions, and draws and saves simple rounded cards. The
 * checks stop at the first fault and return its text, or nullopt when they find none. For images,
 * loadPng turns a file into an RGBA buffer that checkImage then measures and scans. For particles,
 * readImageNames supplies the set of texture names, and checkParticleDefinition walks key and
 * value pairs, looking each key up in one rule table before judging the effect as a whole. That
 * table is built on first use and also feeds particleKeys.
 */
#include "asset_checks.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

// Private copies of the stb decoders/encoders: static so they never clash
// with the engine's own copy if a binary links both.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <rapidxml.hpp>

namespace glintvale::assets {

namespace {

std::string sizeText(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

}  // namespace

std::optional<Image> loadPng(const std::string& path, std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "missing (no file at " + path + ")";
        return std::nullopt;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The length test comes first so that a file shorter than the signature is not read past its
    // end; an empty file is turned away here too.
    if (bytes.size() < 8 || !std::equal(signature, signature + 8, bytes.begin())) {
        problem = "is not a PNG file";
        return std::nullopt;
    }
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb expand whatever the file holds to RGBA, so the buffer has w * h * 4
    // bytes even when channels comes back as 3.
    unsigned char* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (pixels == nullptr) {
        problem = std::string("cannot be decoded: ") + stbi_failure_reason();
        return std::nullopt;
    }
    Image image;
    image.width = w;
    image.height = h;
    // The pixels must be copied before stb's buffer is freed. Widening each factor first keeps the
    // product out of int arithmetic.
    image.rgba.assign(pixels,
                      pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    return image;
}

Problem checkImage(const Image& image, int width, int height, bool mustBeOpaque) {
    // Size has to be settled first: the scan below steps through rows by the expected width, which
    // is right only once it equals image.width.
    if (image.width != width || image.height != height) {
        return "is " + sizeText(image.width, image.height) + " but is listed as " +
               sizeText(width, height);
    }
    bool anyVisible = false;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t a =
                image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x)) *
                               4 +
                           3];
            if (a != 0)
                anyVisible = true;
            // The scan runs row by row and stops at the first pixel below 255, so an alpha of 254
            // at x 3, y 0 is reported as (3, 0). Without mustBeOpaque, a single pixel of alpha 1
            // is enough to pass.
            if (mustBeOpaque && a != 255) {
                return "must cover the whole screen but is see-through at pixel (" +
                       std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
    }
    if (!anyVisible)
        return std::string("renders fully transparent (nothing drawn)");
    return std::nullopt;
}

Problem checkPngFile(const std::string& path, int width, int height, bool mustBeOpaque) {
    std::string problem;
    auto image = loadPng(path, problem);
    if (!image)
        return problem;
    return checkImage(*image, width, height, mustBeOpaque);
}

// Alpha starts at 255, so the seven-character form is opaque. "#FF8000" is read at offsets 1, 3
// and 5 and gives 255, 128, 0, 255; the nine-character form adds a fourth pass for alpha.
std::optional<Rgba> parseHexColour(const std::string& text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return std::nullopt;
    std::uint8_t channels[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        unsigned value = 0;
        const char* first = text.data() + i + 1;
        auto [end, ec] = std::from_chars(first, first + 2, value, 16);
        // from_chars stops quietly at the first non-hex character, so "4G" would yield 4;
        // comparing end with first + 2 rejects it.
        if (ec != std::errc() || end != first + 2)
            return std::nullopt;
        channels[i / 2] = static_cast<std::uint8_t>(value);
    }
    return Rgba{channels[0], channels[1], channels[2], channels[3]};
}

// Expects positive sizes. For 120x60 the corner radius is 10 and the rim is max(2, 1.5) = 2
// pixels, so small cards keep a visible rim.
Image makePlaceholder(int width, int height, Rgba colour) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    const double radius = std::min(width, height) / 6.0;
    const double rim = std::max(2.0, std::min(width, height) / 40.0);
    // The product is computed as int, so 255 * 3 / 5 gives 153 without wrapping in eight bits.
    const Rgba dark{static_cast<std::uint8_t>(colour.r * 3 / 5),
                    static_cast<std::uint8_t>(colour.g * 3 / 5),
                    static_cast<std::uint8_t>(colour.b * 3 / 5), colour.a};
    // Signed distance to a rounded rectangle, sampled at the pixel centre; one
    // pixel of ramp keeps the edge smooth.
    const double hw = width / 2.0, hh = height / 2.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // px and py measure how far the pixel centre lies beyond the inner rectangle left
            // after shrinking by the radius; negative means within it on that axis. Taking abs
            // folds the four corners into one.
            const double px = std::abs(x + 0.5 - hw) - (hw - radius);
            const double py = std::abs(y + 0.5 - hh) - (hh - radius);
            const double outside =
                std::hypot(std::max(px, 0.0), std::max(py, 0.0)) + std::min(std::max(px, py), 0.0);
            const double d = outside - radius;  // < 0 inside
            // On a 120x60 card, pixel (0, 30) has px 9.5 and d -0.5, so coverage is 1 and it
            // belongs to the rim. Pixel (0, 0) has d of about 3.4, so coverage is 0 and the corner
            // stays clear.
            const double coverage = std::clamp(0.5 - d, 0.0, 1.0);
            const bool onRim = d > -rim;
            const Rgba c = onRim ? dark : colour;
            std::uint8_t* p =
                &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                             static_cast<std::size_t>(x)) *
                            4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = static_cast<std::uint8_t>(std::lround(c.a * coverage));
        }
    }
    return image;
}

Problem writePng(const std::string& path, const Image& image) {
    // The last argument is the row stride in bytes: rows are packed without padding. stb returns 0
    // on failure.
    if (stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                       image.width * 4) == 0) {
        return "cannot be written to " + path;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Particle definitions

namespace {

// Selects the branch of checkValue. Count and Real are the numeric kinds, whose values
// checkParticleDefinition also keeps for its whole-effect checks; Count takes only <integer>.
enum class Kind { Count, Real, Texture, Shape, PositionType, Colour, Flag };

struct KeyRule {
    Kind kind;
    double min;                  // for numbers: the smallest value that makes sense
    bool allowMinusOne = false;  // -1 as "not set" (continuous, keep size)
};

// Adding a key here makes it both accepted and listed by particleKeys. The min is read for Count
// and Real alone; the other kinds carry 0 as filler.
const std::map<std::string, KeyRule>& rules() {
    // Low enough to act as no lower limit for angles, speeds and the like, though a value below it
    // is still refused.
    constexpr double any = -1e9;
    static const std::map<std::string, KeyRule> table = {
        {"texture", {Kind::Texture, 0}},
        {"maxParticles", {Kind::Count, 1}},
        {"burstCount", {Kind::Count, 0}},
        {"emissionRate", {Kind::Real, 0}},
        {"duration", {Kind::Real, 0, true}},
        {"life", {Kind::Real, 0}},
        {"lifeVariance", {Kind::Real, 0}},
        {"emitterShape", {Kind::Shape, 0}},
        {"sourceVarianceX", {Kind::Real, 0}},
        {"sourceVarianceY", {Kind::Real, 0}},
        {"angle", {Kind::Real, any}},
        {"angleVariance", {Kind::Real, 0}},
        {"speed", {Kind::Real, any}},
        {"speedVariance", {Kind::Real, 0}},
        {"gravityX", {Kind::Real, any}},
        {"gravityY", {Kind::Real, any}},
        {"startSize", {Kind::Real, 0}},
        {"startSizeVariance", {Kind::Real, 0}},
        {"endSize", {Kind::Real, 0, true}},
        {"endSizeVariance", {Kind::Real, 0}},
        {"startSpin", {Kind::Real, any}},
        {"startSpinVariance", {Kind::Real, 0}},
        {"endSpin", {Kind::Real, any}},
        {"endSpinVariance", {Kind::Real, 0}},
        {"startColor", {Kind::Colour, 0}},
        {"startColorVariance", {Kind::Colour, 0}},
        {"endColor", {Kind::Colour, 0}},
        {"endColorVariance", {Kind::Colour, 0}},
        {"positionType", {Kind::PositionType, 0}},
        {"blendAdditive", {Kind::Flag, 0}},
    };
    return table;
}

// Copies by length, so the result does not rely on a terminator and outlives the parse buffer.
std::string nodeName(const rapidxml::xml_node<>* node) {
    return std::string(node->name(), node->name_size());
}
std::string nodeValue(const rapidxml::xml_node<>* node) {
    return std::string(node->value(), node->value_size());
}

std::optional<double> parseNumber(const std::string& text, bool integerOnly) {
    // Property lists allow surrounding blanks; nothing else.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::nullopt;
    const auto last = text.find_last_not_of(" \t\r\n");
    const char* b = text.data() + first;
    const char* e = text.data() + last + 1;
    if (integerOnly) {
        long long v = 0;
        auto [end, ec] = std::from_chars(b, e, v);
        // Requiring end == e rejects trailing text, so "12px" and an integer written "3.0" both
        // fail instead of being cut short.
        if (ec != std::errc() || end != e)
            return std::nullopt;
        return static_cast<double>(v);
    }
    double v = 0;
    auto [end, ec] = std::from_chars(b, e, v);
    // from_chars accepts "inf" and "nan" as numbers; isfinite keeps them out of the range checks,
    // where NaN would compare false and slip through.
    if (ec != std::errc() || end != e || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A number element: <integer> always, <real> unless only a count makes sense.
Problem readNumber(const rapidxml::xml_node<>* value, bool integerOnly, double& out) {
    const std::string tag = nodeName(value);
    if (tag != "integer" && (integerOnly || tag != "real")) {
        return std::string(integerOnly ? "<integer>" : "<real> or <integer>") +
               " expected, found <" + tag + ">";
    }
    // The tag picks the parser, so <integer>2.5</integer> fails even where a real is allowed. out
    // is written only on success.
    auto number = parseNumber(nodeValue(value), tag == "integer");
    if (!number)
        return "'" + nodeValue(value) + "' is not a number";
    out = *number;
    return std::nullopt;
}

// Messages are fragments that continue "key 'name' ", which the caller puts in front.
Problem checkValue(const std::string& key, const KeyRule& rule, const rapidxml::xml_node<>* value,
                   const std::set<std::string>& knownImages) {
    const std::string tag = nodeName(value);
    switch (rule.kind) {
        case Kind::Count:
        case Kind::Real: {
            double v = 0;
            if (auto p = readNumber(value, rule.kind == Kind::Count, v))
                return p;
            // Only exactly -1 is exempt: a duration of -1 passes, while -0.5 is refused as below
            // 0.
            if (v < rule.min && !(rule.allowMinusOne && v == -1)) {
                std::ostringstream msg;
                msg << "is " << v << ", must be at least " << rule.min
                    << (rule.allowMinusOne ? " or -1" : "");
                return msg.str();
            }
            return std::nullopt;
        }
        case Kind::Texture:
        case Kind::Shape:
        case Kind::PositionType: {
            if (tag != "string")
                return "<string> expected, found <" + tag + ">";
            // The text is compared exactly, without trimming, so a blank before a name or a
            // different case makes it unknown.
            const std::string text = nodeValue(value);
            if (rule.kind == Kind::Texture) {
                if (text.empty())
                    return std::string("names no image");
                if (!knownImages.count(text))
                    return "names image '" + text + "', which no image list builds";
            } else if (rule.kind == Kind::Shape) {
                if (text != "point" && text != "box")
                    return "is '" + text + "', must be 'point' or 'box'";
            } else if (text != "free" && text != "relative" && text != "grouped") {
                return "is '" + text + "', must be 'free', 'relative' or 'grouped'";
            }
            return std::nullopt;
        }
        case Kind::Colour: {
            if (tag != "array")
                return "<array> of four numbers (r g b a) expected, found <" + tag + ">";
            int count = 0;
            for (auto* c = value->first_node(); c != nullptr; c = c->next_sibling()) {
                double v = 0;
                if (auto p = readNumber(c, false, v))
                    return "component " + std::to_string(count + 1) + ": " + *p;
                // Components are fractions, so 255 is refused. Messages count from 1 while count
                // starts at 0.
                if (v < 0 || v > 1)
                    return "component " + std::to_string(count + 1) + " is outside 0..1";
                ++count;
            }
            if (count != 4)
                return "has " + std::to_string(count) + " components, needs 4 (r g b a)";
            return std::nullopt;
        }
        case Kind::Flag:
            // The element's name is the value; its content is not looked at.
            if (tag != "true" && tag != "false")
                return "<true/> or <false/> expected, found <" + tag + ">";
            return std::nullopt;
    }
    (void)key;
    return std::nullopt;
}

}  // namespace

const std::vector<std::string>& particleKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        // Map order makes the list alphabetical.
        for (const auto& [name, rule] : rules()) k.push_back(name);
        return k;
    }();
    return keys;
}

Problem checkParticleDefinition(const std::string& xmlText,
                                const std::set<std::string>& knownImages) {
    // RapidXML parses in place and needs a writable, zero-terminated buffer. Nodes point into it,
    // so it must live as long as doc.
    std::vector<char> buffer(xmlText.begin(), xmlText.end());
    buffer.push_back('\0');
    rapidxml::xml_document<> doc;
    try {
        doc.parse<0>(buffer.data());
    } catch (const rapidxml::parse_error& e) {
        return std::string("is not well-formed XML: ") + e.what();
    }
    // With flags 0 the parser drops the XML declaration, doctype and comments, so the first node
    // is the root element.
    const auto* plist = doc.first_node();
    if (plist == nullptr || nodeName(plist) != "plist")
        return std::string("has no <plist> root element");
    const auto* dict = plist->first_node();
    if (dict == nullptr || nodeName(dict) != "dict" || dict->next_sibling() != nullptr) {
        return std::string("<plist> must hold exactly one <dict>");
    }

    std::map<std::string, double> numbers;
    std::set<std::string> seen;
    for (auto* node = dict->first_node(); node != nullptr; node = node->next_sibling()) {
        if (nodeName(node) != "key")
            return "<key> expected inside <dict>, found <" + nodeName(node) + ">";
        const std::string key = nodeValue(node);
        const auto rule = rules().find(key);
        if (rule == rules().end())
            return "has unknown key '" + key + "'";
        // insert reports false for a key already present, so a repeat is an error rather than a
        // silent override.
        if (!seen.insert(key).second)
            return "has key '" + key + "' twice";
        const auto* value = node->next_sibling();
        if (value == nullptr)
            return "key '" + key + "' has no value";
        if (auto p = checkValue(key, rule->second, value, knownImages))
            return "key '" + key + "' " + *p;
        if (rule->second.kind == Kind::Count || rule->second.kind == Kind::Real) {
            double v = 0;
            // The result can be ignored because checkValue has just accepted this same element;
            // passing false is fine for a Count too, since <integer> is accepted either way.
            readNumber(value, false, v);
            numbers[key] = v;
        }
        // Moves onto the value so the loop's own step lands on the next key. The cast only fits
        // the loop variable's type; nothing is modified.
        node = const_cast<rapidxml::xml_node<>*>(value);
    }

    if (!seen.count("texture"))
        return std::string("has no 'texture' key");
    auto get = [&](const char* key, double fallback) {
        auto it = numbers.find(key);
        return it == numbers.end() ? fallback : it->second;
    };
    // Whole-effect sanity: these mistakes parse fine but show nothing.
    const double burst = get("burstCount", 0);
    const double rate = get("emissionRate", 0);
    // A missing maxParticles falls back to the burst size, so the comparison below cannot fail for
    // it: a burst of 20 alone passes, but with maxParticles 10 it is refused.
    const double maxParticles = get("maxParticles", burst > 0 ? burst : 1);
    if (burst <= 0 && rate <= 0)
        return std::string("emits nothing: burstCount and emissionRate are both 0");
    if (burst > maxParticles)
        return std::string("burstCount is larger than maxParticles");
    // The rule table lets a life of 0 through, so it is caught here; a missing life counts as 1
    // and passes.
    if (get("life", 1) <= 0)
        return std::string("particles have no life (life must be above 0)");
    return std::nullopt;
}

std::optional<std::set<std::string>> readImageNames(const std::string& manifestPath,
                                                    std::string& problem) {
    std::ifstream in(manifestPath);
    if (!in) {
        problem = "image manifest " + manifestPath + " is missing";
        return std::nullopt;
    }
    std::set<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        // Each line gets its own stream, so only its first word is taken and blank lines add
        // nothing. An empty manifest yields an empty set, not a failure, and any texture is then
        // unknown.
        std::istringstream fields(line);
        std::string name;
        if (fields >> name)
            names.insert(name);
    }
    return names;
}

}  // namespace glintvale::assets
