/*
 * Turns registry text into a RegTree and back. Reading goes through a parser that takes one
 * trimmed line at a time: the header first, then key lines that choose the current key, then value
 * lines that write into it. The first bad line ends the parse with its number and reason, and no
 * partial tree is handed out. Writing walks the tree's keys in their stored order and escapes the
 * same characters the reader unescapes.
 */
#include "platform/registry/RegText.h"

#include <string>
#include <utility>

#include "base/Text.h"

namespace platform {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return FoldName(a) == FoldName(b);
}

// Walks the text line by line; a line ends at "\n", and a "\r" before it is
// dropped, so files written with either line ending read the same.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : text_(text) {}

    bool next(std::string_view& line) {
        // A text that ends in "\n" yields no extra empty line after it.
        if (position_ >= text_.size()) {
            return false;
        }
        size_t end = text_.find('\n', position_);
        if (end == std::string_view::npos) {
            end = text_.size();
        }
        line = text_.substr(position_, end - position_);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // For a last line without "\n" this lands one past the size, which the test at the top
        // accepts as the end.
        position_ = end + 1;
        // Counted before the line is handed out, so during its parse number() is that line's
        // 1-based number.
        ++number_;
        return true;
    }

    size_t number() const { return number_; }

private:
    std::string_view text_;
    size_t position_ = 0;
    size_t number_ = 0;
};

// Reads a quoted string starting at text[pos] == '"'; on success pos is just
// past the closing quote.
std::optional<std::string> ReadQuoted(std::string_view text, size_t& pos, std::string& error) {
    // pos moves only on success; on failure it stays at the opening quote and error holds the
    // reason.
    std::string out;
    for (size_t i = pos + 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            pos = i + 1;
            return out;
        }
        if (c == '\0') {
            error = "NUL inside a string";
            return std::nullopt;
        }
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        // A backslash as the very last character has nothing to escape, so it ends as a string
        // without closing quote.
        if (++i == text.size()) {
            break;
        }
        switch (text[i]) {
            case '\\':
                out.push_back('\\');
                break;
            case '"':
                out.push_back('"');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            default:
                error = "unknown escape inside a string";
                return std::nullopt;
        }
    }
    error = "string without closing quote";
    return std::nullopt;
}

void SkipBlanks(std::string_view text, size_t& pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
        ++pos;
    }
}

// Holds the state of one parse. run() moves the tree and the error text out, so each text needs a
// new Parser.
class Parser {
public:
    RegParseResult run(std::string_view text) {
        if (text.starts_with(kUtf8Bom)) {
            text.remove_prefix(kUtf8Bom.size());
        }
        LineCursor lines(text);
        std::string_view raw;
        while (lines.next(raw)) {
            if (!parseLine(pix::TrimBlanks(raw))) {
                return {std::nullopt, lines.number(), std::move(error_)};
            }
        }
        // Blank lines alone never reach the header check, so an empty text arrives here with just
        // the root key.
        return {std::move(tree_), 0, {}};
    }

private:
    bool parseLine(std::string_view line) {
        if (line.empty()) {
            return true;
        }
        // The header must be the first line that is not blank; even a comment before it is
        // refused.
        if (!sawHeader_) {
            if (line != kRegTextHeader) {
                return fail("missing header line");
            }
            sawHeader_ = true;
            return true;
        }
        switch (line.front()) {
            case ';':
                return true;
            case '[':
                return parseSection(line);
            case '"':
            case '@':
                return parseValue(line);
            default:
                return fail("unexpected text");
        }
    }

    bool parseSection(std::string_view line) {
        if (line.size() < 2 || line.back() != ']') {
            return fail("key line without closing bracket");
        }
        std::string_view path = line.substr(1, line.size() - 2);
        if (path.starts_with('-')) {
            return fail("key deletions are not supported");
        }
        // Without a backslash find gives npos and substr takes the whole text, so the bare hive
        // name selects the root. For "HKEY_CURRENT_USER\Software" the hive is the first 17
        // characters, and "Software" is left once the separator is dropped below.
        std::string_view hive = path.substr(0, path.find('\\'));
        if (!EqualsNoCase(hive, kCurrentUserHiveName)) {
            return fail("key outside HKEY_CURRENT_USER");
        }
        path.remove_prefix(hive.size());
        if (path.starts_with('\\')) {
            path.remove_prefix(1);
            // Must be caught here: createKey takes an empty path as the root, so a hive name with
            // a trailing backslash would pass as the root key.
            if (path.empty()) {
                return fail("empty key name");
            }
        }
        // Points into the tree's key vector, which may move when a key is added. That holds
        // because keys are added only here, where the pointer is replaced at once. A key listed
        // twice gives the existing key, so its values are merged.
        current_ = tree_.createKey(path);
        return current_ != nullptr || fail("invalid or too deep key path");
    }

    bool parseValue(std::string_view line) {
        if (current_ == nullptr) {
            return fail("value before the first key");
        }
        size_t pos = 0;
        std::string name;
        // "@" leaves the name empty, so it and a quoted empty name both mean the default value.
        if (line.front() == '@') {
            pos = 1;
        } else if (auto quoted = ReadQuoted(line, pos, error_)) {
            name = std::move(*quoted);
        } else {
            return false;
        }
        if (name.size() > kMaxValueNameLength) {
            return fail("value name too long");
        }
        SkipBlanks(line, pos);
        if (pos == line.size() || line[pos] != '=') {
            return fail("value without \"=\"");
        }
        ++pos;
        SkipBlanks(line, pos);
        if (pos == line.size() || line[pos] != '"') {
            return fail("only string values are supported");
        }
        auto data = ReadQuoted(line, pos, error_);
        if (!data) {
            return false;
        }
        // Nothing may follow the closing quote, not even a ";" comment.
        if (pos != line.size()) {
            return fail("text after the value");
        }
        // When a name occurs twice in a key, the later data wins, while the first spelling and
        // place stay.
        current_->set(name, *data);
        return true;
    }

    bool fail(std::string_view reason) {
        error_ = reason;
        return false;
    }

    RegTree tree_;
    RegKey* current_ = nullptr;
    bool sawHeader_ = false;
    std::string error_;
};

// The inverse of ReadQuoted: a\b is written as "a\\b". A NUL passes through unchanged, and
// ReadQuoted would refuse it.
void AppendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out.push_back(c);
                break;
        }
    }
    out.push_back('"');
}

}  // namespace

RegParseResult ParseRegText(std::string_view text) {
    return Parser().run(text);
}

std::string FormatRegText(const RegTree& tree) {
    std::string out(kRegTextHeader);
    out += "\n\n";
    for (const RegKey& key : tree.keys()) {
        // The root always exists, so it is written only when it has values. Other keys are written
        // even when empty, or they would be lost on the next read.
        if (key.path().empty() && key.values().empty()) {
            continue;
        }
        out += '[';
        out += kCurrentUserHiveName;
        if (!key.path().empty()) {
            out += '\\';
            out += key.path();
        }
        out += "]\n";
        for (const RegValue& value : key.values()) {
            // An empty name goes out as "@", which parseValue reads back as the empty name.
            if (value.name.empty()) {
                out += '@';
            } else {
                AppendQuoted(out, value.name);
            }
            out += '=';
            AppendQuoted(out, value.data);
            out += '\n';
        }
        out += '\n';
    }
    return out;
}

}  // namespace platform
