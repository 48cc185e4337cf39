// File types kept per name ending: the cached answers equal the MIME
// database's own for names that whole-name patterns decide, and the cache
// stays bounded. The sort keys of item-ID lists give CompareIDs' order.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QMimeDatabase>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/shell/FileInfo.h"
#include "platform/shell/FileTypes.h"
#include "platform/shell/Namespace.h"
#include "platform/shell/ShellLanguage.h"

namespace {

using namespace platform;

void ExpectSameType(const FileType& cached, std::string_view name) {
    FileType direct = LookUpFileType(name);
    EXPECT_EQ(cached.typeName, direct.typeName) << name;
    EXPECT_EQ(cached.icon.themeNames.join(u',').toStdString(),
              direct.icon.themeNames.join(u',').toStdString())
        << name;
}

// Each name is asked after names with the same ending, so that an answer kept
// for the ending would show where the whole name decides otherwise.
TEST(FileTypeCacheTest, AnswersAsTheDatabaseWhateverWasAskedBefore) {
    if (!NamePatterns().usable()) {
        GTEST_SKIP() << "no compiled MIME database: every name is looked up by itself";
    }
    const char* names[] = {
        "file1.dat", "winmail.dat", "WINMAIL.DAT", "y.gz",        "x.tar.gz",    "a.b.TAR.GZ",
        "foo",       "Makefile",    "makefile",    "Makefile.am", "notes",       "README",
        "notes.txt", "README.txt",  "core",        "page.1",      "photo.JPG",   "photo.jpg",
        ".hidden",   "lib.so",      "lib.so.1",    "draft~",      "grüße.txt",   "GRÜSSE.TXT",
        "setup.exe", "shell32.dll", "x.DLL",       "icons.icl",   "a.unknownxyz"};
    FileTypeCache cache;
    for (const char* name : names) {
        ExpectSameType(cache.TypeOf(name), name);
    }
    for (const char* name : names) {
        ExpectSameType(cache.TypeOf(name), name);  // again, now from the cache
    }
    EXPECT_GT(cache.size(), 0u);
}

TEST(FileTypeCacheTest, StaysWithinItsCapacity) {
    FileTypeCache cache(2);
    const char* names[] = {"a.txt", "b.png", "c.jpg", "d.gif", "e.txt", "f.html"};
    for (const char* name : names) {
        ExpectSameType(cache.TypeOf(name), name);
        EXPECT_LE(cache.size(), 2u);
    }
    cache.Forget();
    EXPECT_EQ(cache.size(), 0u);
    ExpectSameType(cache.TypeOf("g.png"), "g.png");
}

TEST(FileTypeCacheTest, SameEndingInOtherFoldersGivesTheSameTypeAndIcon) {
    SHFILEINFOA first;
    SHFILEINFOA second;
    const uint32_t flags = SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME | SHGFI_SYSICONINDEX;
    ASSERT_NE(SHGetFileInfoA("/one/notes.txt", 0, first, flags), 0u);
    ASSERT_NE(SHGetFileInfoA("/two/other/readme.TXT", 0, second, flags), 0u);
    EXPECT_EQ(first.szTypeName, second.szTypeName);
    EXPECT_EQ(first.iIcon, second.iIcon);
    EXPECT_EQ(first.szTypeName, LookUpFileType("notes.txt").typeName);
    // The module kinds keep the program's own names through the cache.
    EXPECT_EQ(TypeNameOfFile("/a/b/SHELL32.DLL"), "Windows library");
}

struct OwnedList {
    explicit OwnedList(LPITEMIDLIST l) : list(l) {}
    OwnedList(const OwnedList&) = delete;
    ~OwnedList() { SHGetMalloc()->Free(list); }
    LPITEMIDLIST list;
};

LPITEMIDLIST ListOf(std::vector<std::pair<ItemKind, std::string>> steps) {
    std::vector<std::vector<uint8_t>> items;
    for (const auto& [kind, name] : steps) {
        items.push_back(EncodeItem(kind, name));
    }
    return CreateIdList(items);
}

// Every pair of lists compares through keys exactly as CompareIDs does:
// folders first, natural order without case, case as the last word, longer
// lists after their starts, damaged lists first.
TEST(IDListSortKeyTest, OrdersEveryPairAsCompareIDs) {
    using K = ItemKind;
    std::vector<std::unique_ptr<OwnedList>> lists;
    auto add = [&](LPITEMIDLIST list) { lists.push_back(std::make_unique<OwnedList>(list)); };
    for (const char* name : {"a2", "a10", "A10", "b", "B", "é", "e", "file.txt", ""}) {
        add(ListOf({{K::File, name}}));
        add(ListOf({{K::Folder, name}}));
    }
    add(ListOf({{K::Folder, "a2"}, {K::File, "x"}}));
    add(ListOf({{K::Computer, ""}}));
    add(ListOf({{K::Computer, ""}, {K::Drive, "/"}}));
    add(ListOf({}));
    uint8_t damaged[] = {0x01, 0x00};  // a count below the item header
    auto* block = static_cast<uint8_t*>(SHGetMalloc()->Alloc(sizeof damaged));
    std::copy(std::begin(damaged), std::end(damaged), block);
    add(reinterpret_cast<LPITEMIDLIST>(block));

    ShellFolder folder(ShellLocation{});
    for (const auto& a : lists) {
        IDListSortKey keyA(a->list);
        for (const auto& b : lists) {
            EXPECT_EQ(CompareIDListKeys(keyA, IDListSortKey(b->list)),
                      folder.CompareIDs(0, a->list, b->list));
        }
    }
}

// Files whose names say nothing of their type are typed by their first bytes;
// a name with an extension or a whole-name pattern keeps its type, and what is
// no regular file is never opened for reading (a pipe would block).
TEST(FileTypeByContentTest, OnlyNamesThatSayNothingAreReadAndOnlyRegularFiles) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
        return folder + "/" + name;
    };
    QMimeDatabase mime;
    const std::string text = mime.mimeTypeForName("text/plain").comment().toStdString();
    const std::string png = mime.mimeTypeForName("image/png").comment().toStdString();

    std::optional<FileType> notes = FileTypeByContent(write("notes", "Plain words.\n"));
    ASSERT_TRUE(notes.has_value());
    EXPECT_EQ(notes->typeName, text);
    std::optional<FileType> picture = FileTypeByContent(
        write("picture", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(24, '\0')));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->typeName, png);
    EXPECT_FALSE(picture->icon.themeNames.isEmpty());

    EXPECT_FALSE(FileTypeByContent(write("notes.unknownxyz", "Plain words.\n")));
    EXPECT_FALSE(FileTypeByContent(write("Makefile", "all:\n")));
    EXPECT_FALSE(FileTypeByContent(write("noise", std::string("\x01\x02\x03\xff\xfe", 5))));
    EXPECT_FALSE(FileTypeByContent(folder + "/missing"));
    EXPECT_FALSE(FileTypeByContent("relative"));

    ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0);
    EXPECT_FALSE(FileTypeByContent(folder + "/pipe"));
    ::mkdir((folder + "/folder").c_str(), 0700);
    EXPECT_FALSE(FileTypeByContent(folder + "/folder"));
}

}  // namespace

namespace {

// A type's own file of the MIME database holds the comments of every
// language: the comment of the type itself in the language asked for, the
// English one when there is no German one.
TEST(MimeCommentTest, TypeFilesGiveTheCommentOfTheLanguage) {
    QTemporaryDir dir;
    auto write = [&](const std::string& name, const std::string& xml) {
        const std::string path = dir.path().toStdString() + "/" + name;
        std::ofstream(path, std::ios::binary) << xml;
        return path;
    };
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<mime-type xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\" "
        "type=\"text/x-test\">\n";
    struct Case {
        std::string path;
        const char* german;
        const char* english;
    };
    const Case cases[] = {
        {write("both.xml",
               head + "<comment>plain words</comment>\n"
                      "<comment xml:lang=\"da\">almindelige ord</comment>\n"
                      "<comment xml:lang=\"de\">Schlichte W&#246;rter &amp; mehr</comment>\n"
                      "<glob pattern=\"*.test\"/>\n</mime-type>\n"),
         "Schlichte Wörter & mehr", "plain words"},
        // Comments inside other elements are not the type's.
        {write("english.xml", head + "<magic><comment xml:lang=\"de\">Falsch</comment></magic>\n"
                                     "<comment>only English</comment>\n</mime-type>\n"),
         "only English", "only English"},
        {write("cut.xml", head + "<comment>cut short</comment>\n<comment xml:lang=\"de\">Abge"),
         nullptr, "cut short"},
        {write("garbage.xml", std::string("\x00\xff<<comment>", 12)), "", ""},
        {dir.path().toStdString() + "/missing.xml", "", ""},
    };
    for (const Case& c : cases) {
        if (c.german) {
            EXPECT_EQ(CommentInTypeFile(c.path, true), c.german) << c.path;
        } else {
            CommentInTypeFile(c.path, true);  // whatever it makes of it, it ends
        }
        EXPECT_EQ(CommentInTypeFile(c.path, false), c.english) << c.path;
    }
}

// The shell's language picks the type names: the database's German comments,
// the program's own names for Windows modules, whatever was asked before.
TEST(MimeCommentTest, TypeNamesFollowTheShellsLanguage) {
    const bool before = SetShellGermanTexts(false);
    EXPECT_EQ(MimeComment("inode/directory"), "folder");
    EXPECT_EQ(TypeNameOfFile("shell32.dll"), "Windows library");
    const std::string english = TypeNameOfFile("notes.txt");
    SetShellGermanTexts(true);
    EXPECT_EQ(MimeComment("inode/directory"), "Ordner");
    EXPECT_EQ(TypeNameOfFile("shell32.dll"), "Windows-Bibliothek");
    EXPECT_NE(TypeNameOfFile("notes.txt"), english);
    SetShellGermanTexts(false);
    EXPECT_EQ(TypeNameOfFile("notes.txt"), english);
    SetShellGermanTexts(before);
}

}  // namespace
