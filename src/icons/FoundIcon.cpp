/*
 * Gives a found-icon record its accessors, its text forms and its kind tests. The path, base name
 * and image bytes come through the shared Source, and the accessors cope with a record that has
 * none. The captions and entry lines are built from those accessors and the record's own numbers.
 */
#include "icons/FoundIcon.h"

#include "platform/paths/Paths.h"

namespace icons {

namespace {

const std::string& EmptyText() {
    // Static, so the reference handed out outlives the call.
    static const std::string empty;
    return empty;
}

}  // namespace

const std::string& TFoundFile::Path() const {
    return Source ? Source->path : EmptyText();
}

const std::string& TFoundFile::BaseName() const {
    return Source ? Source->baseName : EmptyText();
}

std::span<const uint8_t> TFoundFile::Block() const {
    if (!Source || !Source->bytes) {
        return {};
    }
    std::span<const uint8_t> bytes = Source->bytes->bytes();
    // Offset is checked first so that the subtraction cannot wrap. With 100 bytes, Offset 90 and
    // Size 20, 20 exceeds the 10 left and the block is empty.
    if (Offset > bytes.size() || Size > bytes.size() - Offset) {
        return {};
    }
    return bytes.subspan(Offset, Size);
}

bool TFoundFile::Intact() const {
    return !Source || !Source->bytes || Source->bytes->intact(Offset, Size);
}

std::shared_ptr<const IconSource> MakeIconSource(const std::string& path,
                                                 std::shared_ptr<const pix::MappedFile> bytes,
                                                 const std::string& readFrom) {
    // readFrom stays empty when it equals path, so a non-empty value means another file.
    return std::make_shared<const IconSource>(IconSource{
        path, BaseNameOf(path), readFrom == path ? std::string() : readFrom, std::move(bytes)});
}

std::string BaseNameOf(std::string_view path) {
    std::string_view name = platform::FileNameOf(path);
    // Cuts by count, not at the dot: "shell32.dll" gives "shell32", "a.so" gives nothing and
    // "icon.jpeg" gives "icon.".
    return name.size() <= 4 ? std::string() : std::string(name.substr(0, name.size() - 4));
}

std::string IconEntryOf(const TFoundFile& file) {
    return file.Path() + "|" + std::to_string(file.Number) + "|" + std::to_string(file.Kind) + "|" +
           std::to_string(file.Bits) + "|" + std::to_string(file.Width) + "|" +
           std::to_string(file.Height) + "|" + std::to_string(file.Index);
}

std::string FoundFileCaption(const TFoundFile& file) {
    const char* marker = IsCursorRow(file) ? "C" : "";
    return file.BaseName() + "-" + marker + std::to_string(file.Number) + "(" +
           std::to_string(file.Height) + "-" + std::to_string(file.Bits) + ")";
}

bool IsCursorRow(const TFoundFile& file) {
    return file.Kind == kCursorImageKind;
}

bool IsIconFileRow(const TFoundFile& file) {
    // Images from modules share this kind, so the file's extension tells them apart.
    return file.Kind == kOwnImageKind && platform::HasExtension(file.Path(), ".ico");
}

}  // namespace icons
