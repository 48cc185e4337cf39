#pragma once

// One registry hive in memory: keys by path, each with string values in the
// order they were first written. Key paths are relative to the hive root and use
// "\" between names ("Software\Pixmarrow\Options"; "" is the root itself). Names
// of keys and values compare without regard to ASCII case, as the registry does,
// and keep the spelling they were created with.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// Limits of the store, apart from what is malformed: deeper or longer key paths
// are refused, so that no path can make the tree's work grow without bound.
inline constexpr size_t kMaxKeyDepth = 64;
inline constexpr size_t kMaxKeyNameLength = 255;
inline constexpr size_t kMaxKeyPathLength = 1024;
inline constexpr size_t kMaxValueNameLength = 16383;

struct RegValue {
    std::string name;
    std::string data;
};

class RegKey {
public:
    explicit RegKey(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    const std::vector<RegValue>& values() const { return values_; }

    const RegValue* find(std::string_view name) const;
    // Sets the value; a new name goes to the end, an existing one keeps its place.
    void set(std::string_view name, std::string_view data);
    bool remove(std::string_view name);

private:
    std::string path_;
    std::vector<RegValue> values_;
    std::unordered_map<std::string, size_t> index_;  // folded name -> position
};

// The names of a key path, or nullopt when the path is not a valid key path:
// an empty name ("a\\b", a trailing "\"), a name with a line break or a NUL, or
// beyond the limits above. The empty path gives no names (the root).
std::optional<std::vector<std::string_view>> SplitKeyPath(std::string_view path);

// ASCII lower case, the form in which names are compared.
std::string FoldName(std::string_view name);

class RegTree {
public:
    RegTree();

    // The key, or nullptr when it does not exist or the path is invalid.
    const RegKey* findKey(std::string_view path) const;
    RegKey* findKey(std::string_view path);

    // The key, created with every missing parent; nullptr for an invalid path.
    RegKey* createKey(std::string_view path);

    bool keyExists(std::string_view path) const { return findKey(path) != nullptr; }
    bool hasSubKeys(std::string_view path) const;

    // Deletes the key with all its subkeys and values; the root cannot be deleted.
    bool deleteKey(std::string_view path);

    // Every key, the root first, then in the order they were created.
    const std::vector<RegKey>& keys() const { return keys_; }

private:
    RegKey* addKey(std::string path);
    void rebuildIndex();

    std::vector<RegKey> keys_;
    std::unordered_map<std::string, size_t> index_;  // folded path -> position
};

}  // namespace platform
