/*
 * Turns a folder's objects into rows, and rows into the texts a view shows. ListFolderObjects
 * walks the enumerator once, drops what the filter hides and fills a row for each object left; the
 * Read functions can renew parts of a row later, while RowListItem and FindRowByPrefix only read.
 * Rows point to the folder without owning it, so the folder has to outlive them.
 */
#include "filelist/FolderRows.h"

#include <QString>

#include "filelist/RowTexts.h"
#include "platform/shell/FileInfo.h"
#include "platform/shell/FileTypes.h"
#include "platform/shell/ShellLanguage.h"
#include "platform/shell/SystemImageList.h"
#include "platform/ui/QtText.h"

namespace filelist {

namespace {

using platform::LPCITEMIDLIST;

// Folders pass whatever the filter says, so they can still be opened from a filtered list; only
// files are tested by extension and name.
bool IsListed(platform::ShellFolder& folder, LPCITEMIDLIST relative, const std::string& parsingName,
              const FilterRule& filter) {
    if (filter.mode == kAllFiles) {
        return true;
    }
    std::string extension = FilterExtension(parsingName);
    return platform::IsFolderItem(&folder, relative) ||
           FileMatchesFilter(filter, extension, parsingName);
}

}  // namespace

void ClearFolderItems(FolderItemList& rows) {
    rows.clear();
}

ShellFailure::ShellFailure(const platform::ShellError& error, std::string_view german,
                           std::string_view english)
    : std::runtime_error(error.text.empty() ? std::string(platform::ShellText(german, english))
                                            : error.text) {}

FolderItemList ListFolderObjects(platform::ShellFolder& folder,
                                 const platform::ItemIdListPtr& folderList,
                                 const FilterRule& filter, int smallIconFlag, bool typesByContent) {
    platform::ShellError error;
    std::unique_ptr<platform::EnumIDList> enumerator = folder.EnumObjects(kListingContents, &error);
    // An unreadable folder throws here, before the known file types are forgotten or a row is
    // made.
    if (!enumerator) {
        throw ShellFailure(error, "Der Ordner kann nicht gelesen werden.",
                           "The folder cannot be read.");
    }
    // Types installed since the last listing show in this one.
    platform::FileTypes().Forget();
    // A listing that fails half-way drops the rows made so far, and their
    // lists with them.
    FolderItemList rows;
    while (platform::ItemIdListPtr owned{enumerator->Next()}) {
        // relative stays good after owned is moved into the row, since the list itself stays where
        // it is; for a filtered object it goes with owned at the continue.
        LPCITEMIDLIST relative = owned.get();
        std::string parsingName = platform::GetItemDisplayName(&folder, relative, true);
        if (!IsListed(folder, relative, parsingName, filter)) {
            continue;
        }
        rows.push_back(std::make_unique<filelist::PShellItem>());
        filelist::PShellItem& row = *rows.back();
        row.Folder = &folder;
        row.RelativeIDList = std::move(owned);
                row.AbsoluteIDList = platform::ConcatIDLists(folderList.get(), relative);
        platform::SHFILEINFOA info;
        platform::SHGetFileInfoA(row.AbsoluteIDList.get(), 0, info,
                                 platform::SHGFI_SYSICONINDEX | platform::SHGFI_TYPENAME |
                                     platform::SHGFI_PIDL | static_cast<uint32_t>(smallIconFlag));
        row.TypeName = std::move(info.szTypeName);
        row.IconIndex = info.iIcon;
        ReadFileData(row);
        row.ParsingName = std::move(parsingName);
        row.DisplayName = platform::GetItemDisplayName(&folder, relative, false);
        row.DetailsPending = true;
        // Has to come after the fields above: it looks the file up by ParsingName and replaces the
        // type name and picture the shell gave.
        if (typesByContent) {
            ReadTypeByContent(row);
        }
    }
    return rows;
}

// Overwrites a type name found by content, so ReadTypeByContent has to run after this one. The
// picture stays, as no icon index is asked for.
void ReadTypeName(filelist::PShellItem& row, int smallIconFlag) {
    platform::SHFILEINFOA info;
    platform::SHGetFileInfoA(
        row.AbsoluteIDList.get(), 0, info,
        platform::SHGFI_TYPENAME | platform::SHGFI_PIDL | static_cast<uint32_t>(smallIconFlag));
    row.TypeName = std::move(info.szTypeName);
}

void ReadTypeByContent(filelist::PShellItem& row) {
    if (std::optional<platform::FileType> type = platform::FileTypeByContent(row.ParsingName)) {
        row.TypeName = std::move(type->typeName);
        row.IconIndex = platform::SystemImageList::Instance().IndexOf(type->icon);
    }
}

void ReadFileData(filelist::PShellItem& row) {
    // Objects outside the file system have no file data: they keep the zero
    // record, which shows as 1KB, no attributes and no date.
    platform::WIN32_FIND_DATAA data;
    // A relative list means something only within its folder, so a row without Folder takes the
    // zero record too.
    if (!row.Folder || !platform::SHGetDataFromIDListA(*row.Folder, row.RelativeIDList.get(),
                                                       platform::SHGDFIL_FINDDATA, data)) {
        data = platform::WIN32_FIND_DATAA{};
    }
    row.SizeKB = SizeInKB(data.nFileSizeLow);
    row.Attributes = data.dwFileAttributes;
    row.ModifiedText = ModifiedText(data.ftLastWriteTime);
}

ListItem RowListItem(const filelist::PShellItem& row, bool details) {
    ListItem item;
    item.caption = row.DisplayName;
    item.imageIndex = row.IconIndex;
    if (details) {
        bool folder = platform::IsFolderItem(row.Folder, row.RelativeIDList.get());
        // The order is that of the columns after the name, which FileListModel reads by position.
        // A folder shows no size, since the figure in its record is not that of its contents.
        item.columns = {folder ? std::string() : SizeText(row.SizeKB), row.TypeName,
                        row.ModifiedText, AttributeText(row.Attributes)};
    }
    return item;
}

std::optional<int> FindRowByPrefix(const FolderItemList& rows, const std::string& text, int start,
                                   bool wrap) {
    const int count = static_cast<int>(rows.size());
    if (count == 0) {
        return std::nullopt;
    }
    // A start outside the rows, such as the one after the last row, begins at row 0 even without
    // wrap.
    if (start < 0 || start >= count) {
        start = 0;
    }
    const QString wanted = platform::ToQString(text).toUpper();
    int index = start;
    // looked limits the search to one round: with 5 rows and start 3, wrap looks at 3, 4, 0, 1 and
    // 2 and stops, while without wrap it ends after 4.
    for (int looked = 0; looked < count; ++looked) {
        if (platform::ToQString(rows[index]->DisplayName).toUpper().startsWith(wanted)) {
            return index;
        }
        if (++index == count) {
            if (!wrap) {
                return std::nullopt;
            }
            index = 0;
        }
    }
    return std::nullopt;
}

}  // namespace filelist
