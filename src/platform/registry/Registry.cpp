/*
 * Keeps one key of a registry hive open at a time and serves its values from an in-memory copy of
 * the whole hive. Opening a key resolves its path, loads the hive and stores both; value reads
 * then look only in that copy. Changes to HKEY_CURRENT_USER go through Update, which edits what
 * the file holds at that moment and, once it is saved, makes the result the new copy.
 * HKEY_LOCAL_MACHINE is served from memory, and every changing method refuses it.
 */
#include "platform/registry/Registry.h"

#include <utility>

namespace platform {

namespace {

bool HoldsNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

}  // namespace

Registry::Registry(std::string currentUserFile, RegTree localMachine)
    : currentUser_(std::move(currentUserFile)), localMachine_(std::move(localMachine)) {}

RegTree Registry::EmptyLocalMachine() {
    return RegTree();
}

void Registry::SetRootKey(RootKey root) {
    // The open path and the snapshot belong to the old hive, so they are dropped before the root
    // changes.
    CloseKey();
    root_ = root;
}

// With "Software\App" open, "View\" gives "Software\App\View", while "\View" gives "View". An
// empty key names the open key itself, or the hive root when none is open. One trailing "\" is
// dropped, and SplitKeyPath then judges the joined path, so the open part is checked again too.
std::optional<std::string> Registry::ResolvePath(std::string_view key) const {
    std::string path;
    if (key.starts_with('\\')) {
        key.remove_prefix(1);
    } else if (open_) {
        path = currentPath_;
    }
    if (key.ends_with('\\')) {
        key.remove_suffix(1);
    }
    if (!path.empty() && !key.empty()) {
        path += '\\';
    }
    path += key;
    if (!SplitKeyPath(path)) {
        return std::nullopt;
    }
    return path;
}

// For HKEY_CURRENT_USER each call reads the file again, so OpenKey and KeyExists see what other
// instances have saved since the last snapshot.
RegTree Registry::ReadHive() const {
    return root_ == HKEY_LOCAL_MACHINE ? localMachine_ : currentUser_.load();
}

bool Registry::OpenKey(std::string_view key, bool canCreate) {
    std::optional<std::string> path = ResolvePath(key);
    if (!path) {
        return false;
    }
    RegTree hive = ReadHive();
    bool readOnly = root_ == HKEY_LOCAL_MACHINE;
    if (!hive.keyExists(*path)) {
        if (!canCreate || readOnly) {
            return false;
        }
        // Another instance may create it at the same moment; creating an
        // existing key is harmless.
        std::string created = *path;
        if (!Update([&](RegTree& tree) { return tree.createKey(created) != nullptr; })) {
            return false;
        }
        // Update has just stored the saved hive, including the new key, in the snapshot; the copy
        // read above still lacks it.
        hive = snapshot_;
    }
    // State changes only from here on, so a failed open leaves the previously open key usable.
    snapshot_ = std::move(hive);
    currentPath_ = std::move(*path);
    open_ = true;
    readOnly_ = readOnly;
    return true;
}

bool Registry::OpenKeyReadOnly(std::string_view key) {
    if (!OpenKey(key, false)) {
        return false;
    }
    // Set after OpenKey, which resets the flag according to the root.
    readOnly_ = true;
    return true;
}

void Registry::CloseKey() {
    open_ = false;
    readOnly_ = false;
    currentPath_.clear();
    snapshot_ = RegTree();
}

bool Registry::KeyExists(std::string_view key) {
    std::optional<std::string> path = ResolvePath(key);
    return path && ReadHive().keyExists(*path);
}

bool Registry::DeleteKey(std::string_view key) {
    std::optional<std::string> path = ResolvePath(key);
    // The empty path is the hive root, which must not be deleted as a whole.
    if (!path || path->empty() || root_ == HKEY_LOCAL_MACHINE) {
        return false;
    }
    return Update([&](RegTree& tree) { return tree.deleteKey(*path); });
}

// The pointer leads into snapshot_, so it must not be kept across a write, an open or a close,
// which replace that tree.
const RegKey* Registry::CurrentKey() const {
    return open_ ? snapshot_.findKey(currentPath_) : nullptr;
}

bool Registry::ValueExists(std::string_view name) const {
    const RegKey* key = CurrentKey();
    return key != nullptr && key->find(name) != nullptr;
}

// A missing value and a stored empty text look the same here; ValueExists tells them apart.
std::string Registry::ReadString(std::string_view name) const {
    const RegKey* key = CurrentKey();
    const RegValue* value = key != nullptr ? key->find(name) : nullptr;
    return value != nullptr ? value->data : std::string();
}

bool Registry::WriteString(std::string_view name, std::string_view value) {
    if (!open_ || readOnly_ || HoldsNul(name) || HoldsNul(value) ||
        name.size() > kMaxValueNameLength) {
        return false;
    }
    // The key is created again if another instance deleted it meanwhile: the
    // value the user just set must not be lost.
    return Update([&](RegTree& tree) {
        RegKey* key = tree.createKey(currentPath_);
        if (key == nullptr) {
            return false;
        }
        key->set(name, value);
        return true;
    });
}

bool Registry::WriteValues(std::string_view key, const std::vector<RegValue>& values) {
    std::optional<std::string> path = ResolvePath(key);
    if (!path || root_ == HKEY_LOCAL_MACHINE) {
        return false;
    }
    // All values are checked before the update starts, so one bad entry keeps the whole batch from
    // being written.
    for (const RegValue& value : values) {
        if (HoldsNul(value.name) || HoldsNul(value.data) ||
            value.name.size() > kMaxValueNameLength) {
            return false;
        }
    }
    bool saved = Update([&](RegTree& tree) {
        RegKey* written = tree.createKey(*path);
        if (written == nullptr) {
            return false;
        }
        for (const RegValue& value : values) {
            written->set(value.name, value.data);
        }
        return true;
    });
    if (!saved) {
        return false;
    }
    // Update has already refreshed the snapshot, so only the path and flags are left to set. A
    // failed save returns earlier and keeps the former key open.
    currentPath_ = std::move(*path);
    open_ = true;
    readOnly_ = false;
    return true;
}

bool Registry::DeleteValue(std::string_view name) {
    if (!open_ || readOnly_) {
        return false;
    }
    return Update([&](RegTree& tree) {
        RegKey* key = tree.findKey(currentPath_);
        // Returning false makes the update end without a save, so the file is not rewritten when
        // the key is gone.
        return key != nullptr && key->remove(name);
    });
}

std::vector<std::string> Registry::GetValueNames() const {
    std::vector<std::string> names;
    if (const RegKey* key = CurrentKey()) {
        for (const RegValue& value : key->values()) {
            names.push_back(value.name);
        }
    }
    return names;
}

bool Registry::HasSubKeys() const {
    return open_ && snapshot_.hasSubKeys(currentPath_);
}

bool Registry::Update(const std::function<bool(RegTree&)>& change) {
    RegTree written;
    bool saved = currentUser_.update([&](RegTree& tree) {
        if (!change(tree)) {
            return false;
        }
        // The tree belongs to the file's update call, so the result is copied out here. It becomes
        // the snapshot only after the save succeeded; otherwise reads would show values that never
        // reached the file.
        written = tree;
        return true;
    });
    if (saved) {
        snapshot_ = std::move(written);
    }
    return saved;
}

}  // namespace platform
