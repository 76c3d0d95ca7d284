#include "platform/sdl/url_policy.h"

#include <array>
#include <cctype>

namespace platform::sdl {

std::optional<std::string> urlRefusalReason(std::string_view url) {
    if (url.empty())
        return "empty address";
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        // Control characters could smuggle a second argument or line into
        // whatever the opener hands the address to; spaces are never part
        // of a well-formed address either.
        if (c < 0x20 || c == 0x7f)
            return "address contains a control character";
        if (c == ' ')
            return "address contains a space";
    }
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return "address has no scheme";
    std::string scheme;
    for (const char ch : url.substr(0, colon)) {
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    constexpr std::array<std::string_view, 3> allowed{"http", "https", "file"};
    bool ok = false;
    for (auto s : allowed) ok = ok || scheme == s;
    if (!ok)
        return "scheme \"" + scheme + "\" is not allowed (only http, https, file)";
    if (url.substr(colon + 1, 2) != "//")
        return "address must start with " + scheme + "://";
    if (scheme != "file" && url.size() <= colon + 3)
        return "address has no host";
    return std::nullopt;
}

}  // namespace platform::sdl
