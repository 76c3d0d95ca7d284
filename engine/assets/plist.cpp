/*
 * Turns XML property list text into a tree of typed values. parsePlist works in three stages whose
 * order matters: nestingWithin measures element depth on the raw text, rapidxml then parses that
 * same buffer in place, and parseValue walks the resulting nodes recursively, copying names and
 * text into PlistValue. The copies let the result outlive the buffer and the nodes, which both end
 * with the call. A failure in the tree walk travels up as false with its reason in error, and
 * parsePlist turns it into nullopt.
 */
#include "engine/assets/plist.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <rapidxml/rapidxml.hpp>
#pragma GCC diagnostic pop

namespace engine {

// A bool is not a number here, although asNumber converts one.
bool PlistValue::isNumber() const {
    return std::holds_alternative<long long>(value) || std::holds_alternative<double>(value);
}
// Tries integer, real, then bool (1 or 0). Strings are not parsed, so the text "5" gives the
// fallback.
double PlistValue::asNumber(double fallback) const {
    if (auto* i = std::get_if<long long>(&value))
        return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&value))
        return *d;
    if (auto* b = std::get_if<bool>(&value))
        return *b ? 1 : 0;
    return fallback;
}
// Null when another type is held. The pointer refers into this value, so it must not outlast it or
// a change of its type.
const std::string* PlistValue::asString() const {
    return std::get_if<std::string>(&value);
}
const PlistArray* PlistValue::asArray() const {
    return std::get_if<PlistArray>(&value);
}
const PlistDict* PlistValue::asDict() const {
    return std::get_if<PlistDict>(&value);
}

namespace {

// rapidxml descends one C++ call per element level before we see a single
// node, so a file nested 100,000 deep would overflow the stack inside the
// parser. This scan follows the same lexical rules (comments, processing
// instructions, CDATA, declarations, quoted attribute values) to measure the
// element nesting first. It errs on the deep side only.
constexpr int kMaxXmlDepth = 64;

// Moves i just after the next end marker, or leaves it alone and returns false if there is none.
bool skipPast(std::string_view s, std::size_t& i, std::string_view end) {
    const std::size_t at = s.find(end, i);
    if (at == std::string_view::npos)
        return false;
    i = at + end.size();
    return true;
}

// Counts open elements without building anything. For <a><b/></a> the depth runs 1, 2, 1, 0, so a
// limit of 1 refuses it at <b/>. The longer prefixes must be tested before the plain "<!", which
// would match them too.
bool nestingWithin(std::string_view s, int limit) {
    int depth = 0;
    std::size_t i = 0;
    while ((i = s.find('<', i)) != std::string_view::npos) {
        const std::string_view rest = s.substr(i);
        if (rest.starts_with("<!--")) {
            if (!skipPast(s, i, "-->"))
                return true;  // unterminated: the parser refuses it
        } else if (rest.starts_with("<![CDATA[")) {
            if (!skipPast(s, i, "]]>"))
                return true;
        } else if (rest.starts_with("<?")) {
            if (!skipPast(s, i, "?>"))
                return true;
        } else if (rest.starts_with("<!")) {
            int brackets = 0;  // a DOCTYPE may hold [ ... ] with '>' inside
            for (++i; i < s.size() && (s[i] != '>' || brackets > 0); ++i) {
                if (s[i] == '[')
                    ++brackets;
                else if (s[i] == ']')
                    --brackets;
            }
            ++i;
        } else if (rest.starts_with("</")) {
            depth = std::max(0, depth - 1);
            if (!skipPast(s, i, ">"))
                return true;
        } else {
            if (++depth > limit)
                return false;
            // A '>' inside a quoted attribute, as in <a x="1>2">, does not end the tag.
            char quote = 0;
            for (++i; i < s.size(); ++i) {
                const char c = s[i];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    if (s[i - 1] == '/')
                        depth = std::max(0, depth - 1);
                    break;
                }
            }
            // On an unclosed tag this leaves i one past the size; find then reports npos and the
            // loop ends.
            ++i;
        }
    }
    return true;
}

using XmlNode = rapidxml::xml_node<char>;

std::string text(const XmlNode* n) {
    return std::string(n->value(), n->value_size());
}
std::string name(const XmlNode* n) {
    return std::string(n->name(), n->name_size());
}

// The whole string must be consumed: "12" passes as an integer, while "2.5" stops at the dot and
// is refused. On failure out is untouched.
bool parseNumber(const std::string& s, bool integer, PlistValue& out) {
    if (s.empty())
        return false;
    char* end = nullptr;
    if (integer) {
        const long long v = std::strtoll(s.c_str(), &end, 10);
        if (*end != '\0')
            return false;
        out.value = v;
    } else {
        const double v = std::strtod(s.c_str(), &end);
        if (*end != '\0')
            return false;
        out.value = v;
    }
    return true;
}

// Depth 0 is the value directly under <plist>, so 33 nested values pass and a 34th is refused.
// Containers are built locally and moved into out only when complete, so a failed child leaves out
// as it was and its error message stands.
bool parseValue(const XmlNode* n, PlistValue& out, std::string& error, int depth) {
    if (depth > 32) {
        error = "nesting too deep";
        return false;
    }
    const std::string tag = name(n);
    if (tag == "true" || tag == "false") {
        out.value = tag == "true";
    } else if (tag == "integer" || tag == "real") {
        if (!parseNumber(text(n), tag == "integer", out)) {
            error = "bad <" + tag + "> value \"" + text(n) + "\"";
            return false;
        }
    } else if (tag == "string") {
        out.value = text(n);
    } else if (tag == "array") {
        PlistArray items;
        for (auto* c = n->first_node(); c; c = c->next_sibling()) {
            PlistValue v;
            if (!parseValue(c, v, error, depth + 1))
                return false;
            items.push_back(std::move(v));
        }
        out.value = std::move(items);
    } else if (tag == "dict") {
        PlistDict dict;
        // Children come in key, value pairs: k takes the key, v its sibling.
        for (auto* k = n->first_node(); k; k = k->next_sibling()) {
            if (name(k) != "key") {
                error = "expected <key> in <dict>, found <" + name(k) + ">";
                return false;
            }
            auto* v = k->next_sibling();
            if (!v) {
                error = "key \"" + text(k) + "\" has no value";
                return false;
            }
            PlistValue value;
            if (!parseValue(v, value, error, depth + 1))
                return false;
            // A repeated key replaces the earlier value.
            dict[text(k)] = std::move(value);
            // Steps onto the value, so the loop's own advance lands on the next key.
            k = v;
        }
        out.value = std::move(dict);
    } else {
        error = "unknown element <" + tag + ">";
        return false;
    }
    return true;
}

}  // namespace

std::optional<PlistValue> parsePlist(std::string content, std::string& error) {
    if (!nestingWithin(content, kMaxXmlDepth)) {
        error = "nesting too deep (more than " + std::to_string(kMaxXmlDepth) + " levels)";
        return std::nullopt;
    }
    // rapidxml reads up to a zero byte and writes into the text, hence the by-value parameter.
    // Content must not be changed or resized from here on, since the nodes point into it.
    content.push_back('\0');
    rapidxml::xml_document<char> doc;
    try {
        doc.parse<rapidxml::parse_trim_whitespace>(content.data());
    } catch (const rapidxml::parse_error& e) {
        error = std::string("XML error: ") + e.what();
        return std::nullopt;
    }
    const XmlNode* root = doc.first_node("plist");
    if (!root || !root->first_node()) {
        error = "no <plist> element with a value";
        return std::nullopt;
    }
    PlistValue value;
    // Only the first child of <plist> is read; later siblings are ignored.
    if (!parseValue(root->first_node(), value, error, 0))
        return std::nullopt;
    return value;
}

}  // namespace engine
