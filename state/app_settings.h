// Settings of the program itself (not of the player): where the
// privacy-policy page is. Resolved once at start-up from, in this order of
// precedence, the command line, the environment and the config file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

struct AppSettings {
    std::string privacyPolicyUrl;
    // The grown-ups' check in front of the privacy page (and any other way
    // out of the game). On unless a parent or a test turns it off.
    bool parentalGate = true;
};

AppSettings& appSettings();

// $XDG_CONFIG_HOME/glintvale/glintvale.conf, else ~/.config/glintvale/glintvale.conf.
std::filesystem::path defaultConfigPath();

// A config file is a few key = value lines; anything near this size is not one.
inline constexpr std::size_t kMaxConfigBytes = 64 * 1024;

// Reads "privacy_url = <address>" from a config file of key = value lines.
// A '#' at the start of a line or after white space starts a comment; one
// inside a value is kept ("https://example.org/p#kids"). A missing file is
// fine; one that is no regular file, is larger than kMaxConfigBytes or
// cannot be read is reported and ignored; a malformed line is reported
// with its line number and skipped.
std::optional<std::string> readPrivacyUrlFromConfig(const std::filesystem::path& file);

// Command line beats environment (GLINTVALE_PRIVACY_URL) beats config file
// beats the page shipped with the game.
std::string resolvePrivacyUrl(const std::optional<std::string>& commandLine,
                              const std::filesystem::path& configFile,
                              const std::filesystem::path& assetDir);

// Whether the grown-ups' check is on: off with --no-parental-gate or the
// config line "parental_gate = off"; any other value than on/off is
// reported and leaves it on.
bool resolveParentalGate(bool offOnCommandLine, const std::filesystem::path& configFile);

// Whether `dir` holds the game's built content, not just any folder: the
// first screen's picture must be there. A blank game is no game.
bool hasGameContent(const std::filesystem::path& dir);

// Why settings cannot be kept in `dir` ("is not a folder", "cannot be
// written (Permission denied)"), or nothing if they can: the folder is
// made if missing and a file is created in it and removed again.
std::optional<std::string> dataDirProblem(const std::filesystem::path& dir);

// A file:// address for a local file, with every byte outside the
// unreserved set and "/" percent-encoded ("/a b" -> "file:///a%20b").
std::string fileUrl(const std::filesystem::path& absolutePath);
