/*
 * Turns registry options, version texts and byte counts into the values the update command works
 * with. The installed build and the first line of the fetched file both pass through
 * VersionNumber, so they are compared in the same form. No state is kept between calls; each
 * option read opens the key and closes it again.
 */
#include "update/UpdateRules.h"

#include <fstream>

#include "base/Text.h"
#include "settings/Conversions.h"
#include "settings/SettingsStore.h"

namespace update {

namespace {

using pix::TrimBlanks;

// The value of the Options key, or nullopt when it is not there.
std::optional<std::string> ReadOption(platform::Registry& registry, std::string_view name) {
    std::optional<std::string> value;
    if (registry.OpenKeyReadOnly(settings::kOptionsKey)) {
        if (registry.ValueExists(name)) {
            value = registry.ReadString(name);
        }
        registry.CloseKey();
    }
    return value;
}

// The version text without its second character.
std::string VersionDigits(std::string_view versionText) {
    std::string digits(TrimBlanks(versionText));
    if (digits.size() >= 2) {
        digits.erase(1, 1);
    }
    return digits;
}

}  // namespace

std::string_view OwnBuild() {
    return PIXMARROW_BUILD;
}

std::string UpdateBaseUrl(platform::Registry& registry) {
    std::optional<std::string> stored = ReadOption(registry, kUpdateBaseUrlValue);
    std::string url(stored && !TrimBlanks(*stored).empty() ? TrimBlanks(*stored)
                                                           : kDefaultUpdateBaseUrl);
    // The url is never empty here, since a blank stored value has given way to the default, so
    // back() is valid.
    if (url.back() != '/') {
        url += '/';
    }
    return url;
}

std::string InstalledBuild(platform::Registry& registry) {
    // A stored but empty text still counts as present, unlike in UpdateBaseUrl.
    return ReadOption(registry, kBuildValue).value_or(std::string(OwnBuild()));
}

std::optional<double> VersionNumber(std::string_view versionText) {
    return settings::StrToFloat(VersionDigits(versionText));
}

std::optional<std::string> ReadFirstLine(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::string line;
    char c = 0;
    // The size is tested first, so no byte past the limit is taken. An empty file yields an empty
    // line, not nullopt.
    while (line.size() < kMaxVersionLine && file.get(c) && c != '\n') {
        line += c;
    }
    if (file.bad()) {
        return std::nullopt;
    }
    // Binary mode keeps the carriage return of a CRLF line end.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

std::optional<int> ProgressPercent(uint64_t received, std::optional<uint64_t> total) {
    if (!total || *total == 0) {
        return std::nullopt;
    }
    // Caps the share when more arrives than announced. Below that it rounds down: 999 of 1000
    // bytes gives 99.
    if (received >= *total) {
        return 100;
    }
    return static_cast<int>(received * 100 / *total);
}

std::string ProgressText(int germanTexts, uint64_t received, std::optional<uint64_t> total) {
    const bool german = germanTexts != 0;
    std::string text = german ? "Übertragen " : "Downloaded ";
    text += std::to_string(WholeKilobytes(received)) + " KB";
    if (total && *total > 0) {
        text += german ? " von " : " of ";
        text += std::to_string(WholeKilobytes(*total)) + " KB";
    }
    return text;
}

std::string NotANumberMessage(std::string_view text) {
    // Quotes the text as it was parsed, without its second character: "abc" shows as 'ac'.
    return "'" + VersionDigits(text) + "' is not a valid floating point value";
}

}  // namespace update
