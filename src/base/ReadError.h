#pragma once

// Why outside bytes could not be read: a value with a reason and, for damage,
// the offset where it was found. Damage (the bytes break the format) is kept
// apart from input that is well formed but beyond this program's limits, as
// a user can do something about the one and not the other.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <variant>

namespace pix {

enum class ReadErrorKind {
    Damaged,        // malformed at offset
    BeyondLimits,   // well formed, but larger than this program reads
    NotRecognised,  // not a module or icon file at all
    NoIcons,        // a readable file that holds no icon
    SystemError,    // the system could not open or map the file: errorNumber says why
};

struct ReadError {
    ReadErrorKind kind = ReadErrorKind::Damaged;
    uint64_t offset = 0;  // in the file (or the block that was checked); for damage only
    std::string detail;   // what was wrong, in a few words
    int errorNumber = 0;  // the errno of a system error

    static ReadError damaged(uint64_t offset, std::string detail) {
        return {ReadErrorKind::Damaged, offset, std::move(detail)};
    }
    static ReadError beyondLimits(std::string detail) {
        return {ReadErrorKind::BeyondLimits, 0, std::move(detail)};
    }
    static ReadError notRecognised(std::string detail = {}) {
        return {ReadErrorKind::NotRecognised, 0, std::move(detail)};
    }
    static ReadError noIcons(std::string detail = {}) {
        return {ReadErrorKind::NoIcons, 0, std::move(detail)};
    }
    // ENODEV stands for a file that is no regular file (a folder, FIFO,
    // device or socket), which is never read.
    static ReadError systemError(int errorNumber) {
        return {ReadErrorKind::SystemError, 0, {}, errorNumber != 0 ? errorNumber : EIO};
    }

    // The same error with its offset moved by base: a block's damage as an
    // offset in the file the block lies in.
    ReadError at(uint64_t base) const {
        ReadError moved = *this;
        if (kind == ReadErrorKind::Damaged) {
            moved.offset += base;
        }
        return moved;
    }

    // The words for a system error: the common reasons in words of their
    // own, which read the same whatever the system's locale; others as the
    // system words them.
    static std::string SystemReason(int errorNumber) {
        switch (errorNumber) {
            case ENOENT:
            case ENOTDIR:
                return "no such file";
            case EACCES:
            case EPERM:
                return "permission denied";
            case ENODEV:
                return "not a regular file";
            default:
                return std::strerror(errorNumber);
        }
    }

    // The reason as a user reads it, for example "damaged at offset 1234
    // (colour bitmap ends past the image block)".
    std::string text() const {
        std::string reason;
        switch (kind) {
            case ReadErrorKind::Damaged:
                reason = "damaged at offset " + std::to_string(offset);
                break;
            case ReadErrorKind::BeyondLimits:
                reason = "beyond this program's limits";
                break;
            case ReadErrorKind::NotRecognised:
                reason = "not a module or icon file";
                break;
            case ReadErrorKind::NoIcons:
                reason = "no icons found";
                break;
            case ReadErrorKind::SystemError:
                reason = SystemReason(errorNumber);
                break;
        }
        return detail.empty() ? reason : reason + " (" + detail + ")";
    }
};

// A value or the reason there is none.
template <class T>
class Checked {
public:
    Checked(T value) : state_(std::move(value)) {}
    Checked(ReadError error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const ReadError& error() const { return std::get<1>(state_); }

private:
    std::variant<T, ReadError> state_;
};

}  // namespace pix
