#pragma once

// Registry access in the manner of the class library's TRegistry: choose a
// root hive, open one key at a time by path, read and write its string values,
// list them, test and delete subkeys.
//
// HKEY_CURRENT_USER lives in the settings file (RegistryFile). There is no
// cache: opening a key reads the file, and every write is saved at once.
// HKEY_LOCAL_MACHINE has nothing on this system: an empty, read-only hive in
// which no key opens (tests may hand it a tree).
//
// Key paths use "\" between names. A path starting with "\" is taken from the
// root of the hive; any other path is relative to the open key, or to the root
// when no key is open.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/RegTree.h"
#include "platform/registry/RegistryFile.h"

namespace platform {

enum class RootKey { CurrentUser, LocalMachine };

inline constexpr RootKey HKEY_CURRENT_USER = RootKey::CurrentUser;
inline constexpr RootKey HKEY_LOCAL_MACHINE = RootKey::LocalMachine;

class Registry {
public:
    // currentUserFile: the file of HKEY_CURRENT_USER; localMachine: the
    // read-only contents of HKEY_LOCAL_MACHINE (none on this system).
    explicit Registry(std::string currentUserFile = DefaultRegistryPath(),
                      RegTree localMachine = EmptyLocalMachine());

    // Selecting a root closes the open key. HKEY_CURRENT_USER at the start.
    void SetRootKey(RootKey root);

    // Opens the key; with canCreate a missing key is created (with its parents)
    // and saved. False when it does not exist and may not or cannot be created.
    bool OpenKey(std::string_view key, bool canCreate);
    // Opens an existing key for reading only: writes to it fail.
    bool OpenKeyReadOnly(std::string_view key);
    void CloseKey();

    bool HasCurrentKey() const { return open_; }
    // The open key's path from the hive root, without a leading "\".
    const std::string& CurrentPath() const { return currentPath_; }

    bool KeyExists(std::string_view key);
    // Deletes the key with its subkeys and values; false when it did not exist
    // or the change could not be saved.
    bool DeleteKey(std::string_view key);

    // Values of the open key as it was when it was opened or last written.
    bool ValueExists(std::string_view name) const;
    // The value's text; the empty text when it or the open key is missing.
    std::string ReadString(std::string_view name) const;
    // Writes and saves the value. False without an open key, on a read-only key
    // or on HKEY_LOCAL_MACHINE, for a name or text holding NUL or a name longer
    // than the registry allows, and when the file could not be saved.
    bool WriteString(std::string_view name, std::string_view value);
    bool DeleteValue(std::string_view name);
    // Opens key for writing (created when missing) and writes every value into
    // it in order, all in one save: readers and a crash see all of them or none.
    // False, with nothing written, where OpenKey or WriteString would fail for
    // any of them. The key stays open afterwards.
    bool WriteValues(std::string_view key, const std::vector<RegValue>& values);
    // Value names in the order they were first written.
    std::vector<std::string> GetValueNames() const;
    bool HasSubKeys() const;

    static RegTree EmptyLocalMachine();

private:
    // The absolute path for a key argument, or nullopt when it is invalid.
    std::optional<std::string> ResolvePath(std::string_view key) const;
    RegTree ReadHive() const;
    const RegKey* CurrentKey() const;
    // Applies change to the saved hive and takes the result as the snapshot.
    bool Update(const std::function<bool(RegTree&)>& change);

    RegistryFile currentUser_;
    RegTree localMachine_;
    RootKey root_ = HKEY_CURRENT_USER;
    bool open_ = false;
    bool readOnly_ = false;
    std::string currentPath_;
    RegTree snapshot_;  // the hive as read when the key was opened
};

}  // namespace platform
