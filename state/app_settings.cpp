/*
 * Works out the program's own settings and checks the folders it is given. The resolvers try their
 * sources in order of precedence and take the first usable answer. When the config file's turn
 * comes, it is parsed afresh into a map and one key is looked up. Problems in that file become
 * warnings, and the next source or the default applies. The shared settings object only lives
 * here; filling it is left to callers.
 */
#include "state/app_settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "engine/base/bounded_file.h"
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
    // With neither variable usable the path is empty, which readConfig takes as having no config
    // file.
    return {};
}

namespace {
std::string trim(const std::string& s) {
    // The carriage return is in the set so that a file with Windows line ends gives the same
    // values.
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}
}  // namespace

namespace {
// A '#' starts a comment at the start of a line or after white space; one
// inside a value ("https://example.org/p#kids") is part of it.
std::string withoutComment(const std::string& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    }
    return line;
}

// Every key = value line of the config file, later lines winning. Read
// once for each setting, so each problem is said once, by its key.
std::map<std::string, std::string> readConfig(const std::filesystem::path& file) {
    std::map<std::string, std::string> values;
    if (file.empty())
        return values;
    const engine::BoundedRead config = engine::readBoundedRegularFile(file, kMaxConfigBytes);
    if (config.status == engine::BoundedRead::Status::Missing)
        return values;
    if (!config.ok()) {
        engine::warnOnce("conf:" + file.string(),
                         "config file " + file.string() + " " + config.problem + "; ignored");
        return values;
    }
    std::istringstream in(config.text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        line = trim(withoutComment(line));
        if (line.empty())
            continue;
        // Only the first '=' splits the line, so a value such as "page?lang=en" stays whole.
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            const std::string where = file.string() + ":" + std::to_string(lineNo);
            engine::warnOnce("conf:" + where, where + ": expected key = value; skipped");
            continue;
        }
        const std::string value = trim(line.substr(eq + 1));
        // An empty value is dropped, so "privacy_url =" neither counts as an answer nor wipes one
        // from an earlier line.
        if (!value.empty())
            values[trim(line.substr(0, eq))] = value;
    }
    return values;
}
}  // namespace

std::optional<std::string> readPrivacyUrlFromConfig(const std::filesystem::path& file) {
    const auto values = readConfig(file);
    if (auto it = values.find("privacy_url"); it != values.end())
        return it->second;
    return std::nullopt;
}

std::string fileUrl(const std::filesystem::path& absolutePath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char ch : absolutePath.string()) {
        // As an unsigned char, a byte above 127 stays positive and gives valid indexes into kHex:
        // 0xC3 splits into 12 and 3, written "%C3".
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            url += ch;
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

std::string resolvePrivacyUrl(const std::optional<std::string>& commandLine,
                              const std::filesystem::path& configFile,
                              const std::filesystem::path& assetDir) {
    // An empty string counts as not given, here and for the environment, so the next source is
    // tried.
    if (commandLine && !commandLine->empty())
        return *commandLine;
    if (const char* env = std::getenv("GLINTVALE_PRIVACY_URL"); env && *env)
        return env;
    if (auto fromFile = readPrivacyUrlFromConfig(configFile))
        return *fromFile;
    std::error_code ec;
    // With an error_code a failed lookup does not throw, and the path is then used as it was
    // given. Normalising works on the text alone: "/g/bin/../assets" becomes "/g/assets".
    auto page = std::filesystem::absolute(assetDir / "privacy.html", ec);
    return fileUrl(ec ? assetDir / "privacy.html" : page.lexically_normal());
}

bool resolveParentalGate(bool offOnCommandLine, const std::filesystem::path& configFile) {
    if (offOnCommandLine)
        return false;
    const auto values = readConfig(configFile);
    const auto it = values.find("parental_gate");
    if (it == values.end() || it->second == "on")
        return true;
    if (it->second == "off")
        return false;
    // The match is exact, so "Off" or "no" ends up here: a typing slip keeps the check on.
    engine::warnOnce("conf:" + configFile.string() + ":parental_gate",
                     configFile.string() + ": parental_gate is \"" + it->second +
                         "\", expected on or off; the check stays on");
    return true;
}

bool hasGameContent(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::is_regular_file(dir / "MainScreen_BG.png", ec);
}

std::optional<std::string> dataDirProblem(const std::filesystem::path& dir) {
    std::error_code ec;
    if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec))
        return "is not a folder";
    // Success is judged by ec, since the return value is also false when the folder already
    // exists.
    std::filesystem::create_directories(dir, ec);
    if (ec)
        return "cannot be made (" + ec.message() + ")";
    // Named as the store names its temporary files, so one left by a kill
    // right here is removed at the next start.
    const std::filesystem::path probe =
        dir / ("settings.kv.tmp." + std::to_string(::getpid()) + ".probe");
    // O_EXCL makes the open fail if anything already has this name, even a link, so the unlink
    // below removes the file made here and not an older one.
    const int fd =
        ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::string("cannot be written (") + std::strerror(errno) + ")";
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}
