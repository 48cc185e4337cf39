/*
 * Keeps keys and values in vectors, which preserve their order, beside hash maps from the folded
 * name to the position in the vector. Lookups fold the name and go through the map, so each change
 * to a vector must update its map as well. The pointers handed out lead into the vectors, so
 * adding or removing entries can invalidate them. The root key is there from construction and the
 * other operations count on it.
 */
#include "platform/registry/RegTree.h"

#include <algorithm>

#include "base/Text.h"

namespace platform {

namespace {

bool IsValidKeyName(std::string_view name) {
    if (name.empty() || name.size() > kMaxKeyNameLength) {
        return false;
    }
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '\n' || c == '\r' || c == '\0'; });
}

// The parent's path ("" for a key directly below the root).
std::string_view ParentPath(std::string_view path) {
    auto slash = path.rfind('\\');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

}  // namespace

std::string FoldName(std::string_view name) {
    return pix::LowerAscii(name);
}

const RegValue* RegKey::find(std::string_view name) const {
    auto it = index_.find(FoldName(name));
    return it == index_.end() ? nullptr : &values_[it->second];
}

void RegKey::set(std::string_view name, std::string_view data) {
    // The size before the append is the position the new value will get: with two values stored, a
    // new name maps to 2. For a known name try_emplace changes nothing and gives the stored
    // position.
    auto [it, inserted] = index_.try_emplace(FoldName(name), values_.size());
    if (inserted) {
        values_.push_back({std::string(name), std::string(data)});
    } else {
        values_[it->second].data = data;
    }
}

bool RegKey::remove(std::string_view name) {
    auto it = index_.find(FoldName(name));
    if (it == index_.end()) {
        return false;
    }
    size_t position = it->second;
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(position));
    index_.erase(it);
    // Erasing moves the later values down by one, so their positions must follow: after removing
    // position 1 of three, the value at 2 is found at 1.
    for (auto& entry : index_) {
        if (entry.second > position) {
            --entry.second;
        }
    }
    return true;
}

std::optional<std::vector<std::string_view>> SplitKeyPath(std::string_view path) {
    std::vector<std::string_view> names;
    if (path.empty()) {
        return names;
    }
    if (path.size() > kMaxKeyPathLength) {
        return std::nullopt;
    }
    size_t start = 0;
    while (true) {
        size_t slash = path.find('\\', start);
        std::string_view name = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // The depth is tested before the name is added, so 64 names pass and a 65th is refused. A
        // trailing backslash leaves an empty last name, which is refused here too.
        if (!IsValidKeyName(name) || names.size() == kMaxKeyDepth) {
            return std::nullopt;
        }
        names.push_back(name);
        if (slash == std::string_view::npos) {
            return names;
        }
        start = slash + 1;
    }
}

RegTree::RegTree() {
    // createKey climbs from parent to parent until one exists; the root, with its empty path,
    // guarantees that this ends.
    addKey(std::string());
}

const RegKey* RegTree::findKey(std::string_view path) const {
    auto it = index_.find(FoldName(path));
    return it == index_.end() ? nullptr : &keys_[it->second];
}

RegKey* RegTree::findKey(std::string_view path) {
    auto it = index_.find(FoldName(path));
    return it == index_.end() ? nullptr : &keys_[it->second];
}

RegKey* RegTree::createKey(std::string_view path) {
    if (!SplitKeyPath(path)) {
        return nullptr;
    }
    if (RegKey* existing = findKey(path)) {
        return existing;
    }
    // Find the nearest existing ancestor, then add the missing keys below it
    // from the top down, so that parents always come before their children.
    std::vector<std::string_view> missing{path};
    // With only "A" present, "A\B\C" collects "A\B\C" and then "A\B". The loop below goes through
    // them backwards, so "A\B" is added first and the last key added is the one asked for.
    for (std::string_view parent = ParentPath(path); !keyExists(parent);
         parent = ParentPath(parent)) {
        missing.push_back(parent);
    }
    RegKey* key = nullptr;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        key = addKey(std::string(*it));
    }
    return key;
}

bool RegTree::hasSubKeys(std::string_view path) const {
    if (!keyExists(path)) {
        return false;
    }
    // The root needs its own case: its prefix would be a lone backslash, which no stored path
    // starts with.
    if (path.empty()) {
        return keys_.size() > 1;
    }
    // The backslash ends the name, so that "Software" does not count as a subkey of "Soft".
    std::string prefix = FoldName(path) + '\\';
    return std::any_of(keys_.begin(), keys_.end(),
                       [&](const RegKey& key) { return FoldName(key.path()).starts_with(prefix); });
}

bool RegTree::deleteKey(std::string_view path) {
    if (path.empty() || !keyExists(path)) {
        return false;
    }
    std::string folded = FoldName(path);
    std::string prefix = folded + '\\';
    std::erase_if(keys_, [&](const RegKey& key) {
        std::string name = FoldName(key.path());
        return name == folded || name.starts_with(prefix);
    });
    // The keys that remain keep their order but may have moved to new positions, so the old index
    // no longer fits.
    rebuildIndex();
    return true;
}

RegKey* RegTree::addKey(std::string path) {
    // Takes the position before the append, and folds the path before it is moved away on the next
    // line. Callers make sure the key is new; emplace would keep an older entry and leave the
    // added key unreachable by path.
    index_.emplace(FoldName(path), keys_.size());
    keys_.emplace_back(std::move(path));
    return &keys_.back();
}

void RegTree::rebuildIndex() {
    index_.clear();
    for (size_t i = 0; i < keys_.size(); ++i) {
        index_.emplace(FoldName(keys_[i].path()), i);
    }
}

}  // namespace platform
