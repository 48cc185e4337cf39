/*
 * Finds the desktop applications that can open a MIME type and starts one of them with files.
 * Candidate ids are gathered first from the mimeapps.list files and then from the MimeType keys of
 * the installed entries, without duplicates and in order of preference. Each id is then resolved
 * to its entry, whose Exec line is later expanded into a program and its arguments. Nothing is
 * cached: each query reads the environment and the files again.
 */
#include "platform/shell/DesktopApps.h"

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/ui/QtText.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Empty parts are dropped, so the closing separator in "a.desktop;b.desktop;" yields two ids and
// no blank third one.
std::vector<std::string> SplitList(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

// A variable that is set but empty counts as unset and gives the fallback.
std::string EnvOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : fallback;
}

std::string Home() {
    return EnvOr("HOME", "");
}

// The application folders, the user's first.
std::vector<std::string> ApplicationFolders() {
    std::vector<std::string> folders = {EnvOr("XDG_DATA_HOME", Home() + "/.local/share") +
                                        "/applications"};
    // The order matters: ReadEntry stops at the first folder that has the id, so a user's entry
    // replaces a system one of the same name.
    for (const std::string& dir :
         SplitList(EnvOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':')) {
        folders.push_back(dir + "/applications");
    }
    return folders;
}

// Lists in falling precedence: the user's configuration, the system configuration, then the
// application folders.
std::vector<std::string> MimeAppsLists() {
    std::vector<std::string> lists = {EnvOr("XDG_CONFIG_HOME", Home() + "/.config") +
                                      "/mimeapps.list"};
    for (const std::string& dir : SplitList(EnvOr("XDG_CONFIG_DIRS", "/etc/xdg"), ':')) {
        lists.push_back(dir + "/mimeapps.list");
    }
    for (const std::string& folder : ApplicationFolders()) {
        lists.push_back(folder + "/mimeapps.list");
    }
    return lists;
}

// The keys of one group of an ini-style file.
std::map<std::string, std::string> ReadGroup(const std::string& path, const std::string& group) {
    std::map<std::string, std::string> keys;
    std::ifstream in(path);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            inside = line == "[" + group + "]";
            continue;
        }
        auto equals = line.find('=');
        // Finding "=" also proves that the line is not empty, so line[0] is valid here.
        if (inside && equals != std::string::npos && line[0] != '#') {
            // emplace keeps the first value when a key is repeated. A file that cannot be opened
            // simply gives an empty map.
            keys.emplace(line.substr(0, equals), line.substr(equals + 1));
        }
    }
    return keys;
}

std::optional<DesktopApp> ReadEntry(const std::string& id) {
    for (const std::string& folder : ApplicationFolders()) {
        const std::string path = folder + "/" + id;
        if (!fs::is_regular_file(path)) {
            continue;
        }
        auto keys = ReadGroup(path, "Desktop Entry");
        // A hidden entry, or one without a command, ends the search instead of moving on to the
        // next folder. A user's file with Hidden=true therefore also hides the system entry of the
        // same id.
        if (keys["Hidden"] == "true" || keys["Exec"].empty()) {
            return std::nullopt;
        }
        return DesktopApp{id, keys["Name"].empty() ? id : keys["Name"], keys["Exec"]};
    }
    return std::nullopt;
}

}  // namespace

std::vector<DesktopApp> ApplicationsForType(const std::string& mimeType) {
    std::vector<std::string> ids;
    // An id keeps the place where it was first met, so the order of the searches below is the
    // order of the result.
    auto add = [&ids](const std::string& id) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ids.push_back(id);
        }
    };
    for (const std::string& list : MimeAppsLists()) {
        // Defaults come before added associations within one list, but a list is finished before
        // the next begins: an association added by the user ranks ahead of a system default.
        for (const char* group : {"Default Applications", "Added Associations"}) {
            auto keys = ReadGroup(list, group);
            auto found = keys.find(mimeType);
            if (found != keys.end()) {
                for (const std::string& id : SplitList(found->second, ';')) {
                    add(id);
                }
            }
        }
    }
    for (const std::string& folder : ApplicationFolders()) {
        // With the error code, a missing application folder gives an empty loop instead of an
        // exception.
        std::error_code failed;
        for (const auto& entry : fs::directory_iterator(folder, failed)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() != ".desktop") {
                continue;
            }
            auto keys = ReadGroup(entry.path().string(), "Desktop Entry");
            for (const std::string& type : SplitList(keys["MimeType"], ';')) {
                // NoDisplay keeps an entry out of this scan only; one that a mimeapps.list names
                // has already been added.
                if (type == mimeType && keys["NoDisplay"] != "true") {
                    add(name);
                }
            }
        }
    }
    std::vector<DesktopApp> apps;
    for (const std::string& id : ids) {
        // Ids left in a list after their application was removed have no entry and drop out here.
        if (auto app = ReadEntry(id)) {
            apps.push_back(*app);
        }
    }
    return apps;
}

// Expands the field codes that stand as whole words. "viewer --new %F" with a.png and b.png gives
// viewer, --new, a.png, b.png; with %f in its place only a.png is passed.
std::vector<std::string> ExecArguments(const std::string& exec,
                                       const std::vector<std::string>& files) {
    const QStringList words = QProcess::splitCommand(ToQString(exec));
    std::vector<std::string> arguments;
    bool filesPlaced = false;
    for (const QString& word : words) {
        if (word == QLatin1String("%f") || word == QLatin1String("%u")) {
            if (!files.empty()) {
                arguments.push_back(files.front());
            }
            // Set even when there are no files: the code has had its place, and nothing is to be
            // appended at the end.
            filesPlaced = true;
        } else if (word == QLatin1String("%F") || word == QLatin1String("%U")) {
            arguments.insert(arguments.end(), files.begin(), files.end());
            filesPlaced = true;
        } else if (word.size() == 2 && word[0] == QLatin1Char('%')) {
            continue;  // %i, %c, %k and the deprecated codes
        } else {
            arguments.push_back(ToUtf8(word));
        }
    }
    // A command without a file code still gets the files, as its last arguments.
    if (!filesPlaced) {
        arguments.insert(arguments.end(), files.begin(), files.end());
    }
    return arguments;
}

bool LaunchApplication(const DesktopApp& app, const std::vector<std::string>& files) {
    std::vector<std::string> arguments = ExecArguments(app.exec, files);
    // The first argument is the program to run, so the list must not be empty below.
    if (arguments.empty()) {
        return false;
    }
    QStringList rest;
    for (size_t i = 1; i < arguments.size(); ++i) {
        rest.push_back(PathToQString(arguments[i]));
    }
    // The application runs detached and lives on after this process ends; true says only that it
    // was started.
    return QProcess::startDetached(PathToQString(arguments[0]), rest);
}

}  // namespace platform
