/*
 * Turns found icons into a QMimeData that a copy or a drag can hand out. Captions become safe,
 * distinct file names, the rows are written under them into a freshly made folder, and the written
 * paths go into the data beside the first row's picture. The caller keeps the TransferFolder:
 * renewing or destroying it deletes the files, so it has to live as long as the data that names
 * them.
 */
#include "export/IconTransfer.h"

#include <stdlib.h>

#include <QImage>
#include <QMimeData>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "base/AtomicFile.h"
#include "export/RowSaving.h"
#include "export/SaveTargets.h"
#include "export/Writers.h"
#include "platform/shell/ShellClipboard.h"

namespace iconexport {

namespace {

namespace fs = std::filesystem;

// An absolute folder named by the environment variable, or an empty path.
fs::path FolderFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return {};
    }
    // With the error_code overload a folder that is missing or cannot be examined gives false
    // instead of an exception.
    std::error_code error;
    return fs::is_directory(value, error) ? fs::path(value) : fs::path();
}

// Where transfer folders are made: the user's runtime folder (private, and
// emptied when the user logs out), else "pixmarrow" in the cache folder.
fs::path TransferBase() {
    if (fs::path runtime = FolderFromEnvironment("XDG_RUNTIME_DIR"); !runtime.empty()) {
        return runtime;
    }
    fs::path cache = FolderFromEnvironment("XDG_CACHE_HOME");
    if (cache.empty()) {
        fs::path home = FolderFromEnvironment("HOME");
        if (home.empty()) {
            return {};
        }
        cache = home / ".cache";
    }
    std::error_code error;
    fs::create_directories(cache / "pixmarrow", error);
    return error ? fs::path() : cache / "pixmarrow";
}

}  // namespace

TransferFolder::TransferFolder(std::string kind) : kind_(std::move(kind)) {}

TransferFolder::~TransferFolder() {
    Remove();
}

void TransferFolder::Remove() {
    if (!path_.empty()) {
        std::error_code error;
        fs::remove_all(path_, error);
        // Cleared even when the removal failed, so a second Remove does nothing and path() no
        // longer names the folder given up.
        path_.clear();
    }
}

// Each failure leaves path_ empty, because Remove has cleared it and it is set again only after
// mkdtemp succeeds.
std::string TransferFolder::Renew() {
    Remove();
    const fs::path base = TransferBase();
    if (base.empty()) {
        return {};
    }
    // mkdtemp makes the folder with mode 0700 under a name no one else has.
    std::string pattern = (base / ("pixmarrow-" + kind_ + "-XXXXXX")).string();
    // mkdtemp overwrites the six X's in place, so it needs the string's own buffer; afterwards
    // pattern is the folder's real path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    path_ = pattern;
    return path_;
}

std::string SafeFileName(const std::string& caption, const std::string& extension) {
    std::string name;
    for (char c : caption) {
        // Plain char may be signed: the UTF-8 byte 0xC3 would then be -61, fall below 0x20 and be
        // replaced. As unsigned 195 it passes.
        const auto byte = static_cast<unsigned char>(c);
        name += (c == '/' || byte < 0x20 || byte == 0x7F) ? '_' : c;
    }
    if (name.empty()) {
        name = "icon";
    }
    // A leading dot would hide the file in a file manager ("." and ".." too).
    if (name.front() == '.') {
        name.front() = '_';
    }
    return FitFileName(name, extension);
}

std::vector<std::string> TransferFileNames(const std::vector<std::string>& captions,
                                           const std::string& extension) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (const std::string& caption : captions) {
        const std::string safe = SafeFileName(caption, extension);
        std::string name = safe + extension;
        // insert reports false for a name already in the set. Captions a, a, a_2 give a.ico,
        // a_2.ico and a_2_2.ico, since numbered names are entered as well.
        for (int n = 2; !taken.insert(name).second; ++n) {
            name = NumberedFileName(safe, extension, n);
        }
        names.push_back(name);
    }
    return names;
}

QMimeData* MakeIconMimeData(const std::vector<icons::TFoundFile>& rows,
                            const gfx::ImageListBase& iconList32, TransferFolder& folder) {
    if (rows.empty()) {
        return nullptr;
    }
    std::vector<std::string> written;
    // Without a folder no files are offered, but the picture below still is.
    if (const std::string dir = folder.Renew(); !dir.empty()) {
        std::vector<std::string> captions;
        for (const icons::TFoundFile& row : rows) {
            captions.push_back(icons::FoundFileCaption(row));
        }
        // names[k] belongs to rows[k]. The names differ before their extension, so the change to
        // .cur below cannot make two alike.
        const std::vector<std::string> names = TransferFileNames(captions, ".ico");
        pix::WriteSession session(pix::WriteSession::Flush::None);
        for (size_t k = 0; k < rows.size(); ++k) {
            // A cursor keeps its hot spot in a cursor file.
            std::string target = (fs::path(dir) / names[k]).string();
            if (icons::IsCursorRow(rows[k])) {
                target = CursorTarget(target);
            }
            // A row without a file is left out; the others are still offered.
            auto saved = SaveRowAsIconFile(session, rows[k], ListIcon(iconList32, rows[k].Index),
                                           target, IconSourceFallback::ListIcon);
            if (saved && saved->ok()) {
                written.push_back(target);
            }
        }
    }
    QMimeData* data =
        written.empty() ? new QMimeData : platform::MakeFileMimeData(written, /*cut=*/false);
    const icons::TFoundFile& first = rows.front();
    // SingleSave lets an icon file's image that cannot be made into an icon fall back to the list
    // image.
    if (auto png = RowPngBytes(first, ListIcon(iconList32, first.Index), RowIconUse::SingleSave)) {
        const QByteArray bytes(reinterpret_cast<const char*>(png->data()),
                               static_cast<qsizetype>(png->size()));
        data->setData(QStringLiteral("image/png"), bytes);
        data->setImageData(QImage::fromData(bytes, "PNG"));
    }
    return data;
}

}  // namespace iconexport
