// Which addresses the desktop may hand to the system's opener. The opener
// (xdg-open) would happily run any registered handler — mailto:, custom
// schemes, local programs — so only web pages and local files pass.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::sdl {

// Nothing if the address may be opened, else why it is refused.
std::optional<std::string> urlRefusalReason(std::string_view url);

}  // namespace platform::sdl
