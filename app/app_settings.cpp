/*
 * Keeps the one settings object the whole process shares and works out which privacy page to open.
 * The address comes from the first source that has a non-empty one: the command line, the
 * environment, the config file, then the page in the asset folder. Nothing here stores the result;
 * the entry points put it into the shared object.
 */
#include "app/app_settings.h"

#include <cstdlib>
#include <fstream>

#include "engine/base/log.h"

AppSettings& appSettings() {
    static AppSettings settings;
    return settings;
}

std::filesystem::path defaultConfigPath() {
    // A relative XDG_CONFIG_HOME is passed over, as the XDG base directory rules ask, and HOME is
    // tried instead.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        return std::filesystem::path(xdg) / "glintvale" / "glintvale.conf";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".config" / "glintvale" / "glintvale.conf";
    }
    // With neither variable usable the path is empty, which readPrivacyUrlFromConfig takes as
    // having no file.
    return {};
}

namespace {
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}
}  // namespace

std::optional<std::string> readPrivacyUrlFromConfig(const std::filesystem::path& file) {
    if (file.empty())
        return std::nullopt;
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    std::optional<std::string> url;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        line = trim(line);
        if (line.empty())
            continue;
        // The first = splits the line, so a value such as page?a=b keeps its own.
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            engine::logWarning(file.string() + ":" + std::to_string(lineNo) +
                               ": expected key = value; skipped");
            continue;
        }
        const std::string key = trim(line.substr(0, eq));
        const std::string value = trim(line.substr(eq + 1));
        // A later privacy_url line replaces an earlier one, but one with an empty value leaves it
        // standing.
        if (key == "privacy_url" && !value.empty())
            url = value;
    }
    return url;
}

std::string resolvePrivacyUrl(const std::optional<std::string>& commandLine,
                              const std::filesystem::path& configFile,
                              const std::filesystem::path& assetDir) {
    if (commandLine && !commandLine->empty())
        return *commandLine;
    if (const char* env = std::getenv("GLINTVALE_PRIVACY_URL"); env && *env)
        return env;
    if (auto fromFile = readPrivacyUrlFromConfig(configFile))
        return *fromFile;
    std::error_code ec;
    auto page = std::filesystem::absolute(assetDir / "privacy.html", ec);
    // If no absolute path can be had, the path is used as it was given.
    return "file://" +
           (ec ? (assetDir / "privacy.html").string() : page.lexically_normal().string());
}
