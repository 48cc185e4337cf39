#pragma once

// The file that keeps HKEY_CURRENT_USER: $XDG_CONFIG_HOME/pixmarrow/registry.reg.
//
// Every change is saved at once and whole: under an exclusive lock on the
// adjacent "registry.reg.lock" the file is read again, the change is applied to
// what it holds now, and the result replaces the file through a temporary file,
// fsync and rename. So two running instances lose none of each other's values,
// and a crash or power loss leaves the old or the new file, never a torn one.
// Readers need no lock: they always see one whole file. A lock that another
// process keeps for longer than a second and a half is not waited for: the
// change is saved through the same atomic replacement without it (noted once
// on stderr), so that no save, and no close, hangs behind a stuck holder.
//
// A file that does not parse is moved aside to "registry.reg.broken-<time>"
// with a message on stderr, and the store starts empty: nothing the user had is
// overwritten.

#include <functional>
#include <string>

#include "platform/registry/RegTree.h"

namespace platform {

// Writes message (a whole line) to stderr unless this process wrote it before:
// every load and save of a start meets the same broken place (a loop of
// links, a file where the settings folder belongs, a value that is not
// valid), which is worth one message, not one per value saved.
void ReportOnce(const std::string& message);

// $XDG_CONFIG_HOME/pixmarrow/registry.reg, with $HOME/.config when
// XDG_CONFIG_HOME is unset, empty or not an absolute path.
std::string DefaultRegistryPath();

class RegistryFile {
public:
    explicit RegistryFile(std::string path);

    const std::string& path() const { return path_; }

    // What the file holds now; the empty hive when it is missing, unreadable
    // (reported on stderr) or broken (moved aside first).
    RegTree load() const;

    // Runs change on the current contents under the lock and saves the result
    // when change returns true. False when the change was refused or the file
    // could not be read or written (reported on stderr); the file is then
    // unchanged.
    bool update(const std::function<bool(RegTree&)>& change) const;

private:
    std::string path_;
};

}  // namespace platform
