// Reads XML property lists (the ".plist" particle definitions) into a tree
// of values. Parsing uses rapidxml, header-only so the web build shares it.
// Malformed input returns nothing with a reason; it never throws out.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

struct PlistValue;
using PlistDict = std::map<std::string, PlistValue>;
using PlistArray = std::vector<PlistValue>;

struct PlistValue {
    std::variant<std::monostate, bool, long long, double, std::string, PlistArray, PlistDict> value;

    bool isNumber() const;
    double asNumber(double fallback = 0) const;
    const std::string* asString() const;
    const PlistArray* asArray() const;
    const PlistDict* asDict() const;
};

// The root value of a property list document, or nothing (error set).
std::optional<PlistValue> parsePlist(std::string text, std::string& error);

}  // namespace engine
