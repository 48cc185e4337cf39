// Thumbnails: which image is chosen, how it is drawn, and the program's
// answers to a file manager.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/winres/Module.h"
#include "support/CraftedFiles.h"
#include "support/ImageBlocks.h"
#include "support/PeBuilder.h"
#include "support/TestFiles.h"
#include "thumbnailer/Thumbnail.h"

namespace {

using pixtest::Bytes;
using thumbnail::Candidate;

constexpr gfx::Argb kRed = 0xFFFF0000;
constexpr gfx::Argb kGreen = 0xFF00FF00;
constexpr gfx::Argb kBlue = 0xFF0000FF;

Bytes Plain(int side, gfx::Argb colour, pixtest::DibFormat format = pixtest::DibFormat::Argb32) {
    return pixtest::MakeDibBlock(side, side, format, [colour](int, int) { return colour; }, {});
}

// A module with the groups in order, each listing RT_ICON images by their
// identifiers; the images are numbered from 1 in the order given.
std::string WriteModule(const pixtest::ScratchDir& dir, const std::vector<Bytes>& images,
                        const std::vector<std::vector<uint16_t>>& groups) {
    pixtest::PeBuilder builder;
    for (size_t i = 0; i < images.size(); ++i) {
        builder.addIds(winres::RT_ICON, static_cast<uint16_t>(i + 1), 1,
                       builder.addData(images[i]));
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        std::vector<pixtest::GroupEntry> entries;
        for (uint16_t id : groups[g]) {
            entries.push_back({pixtest::DirectoryEntryFor(images[id - 1]), id});
        }
        builder.addIds(winres::RT_GROUP_ICON, static_cast<uint16_t>(g + 1), 1,
                       builder.addData(pixtest::MakeGroupIconDir(entries)));
    }
    std::string path = dir.file("module.dll");
    EXPECT_TRUE(pixtest::WriteFileBytes(path, builder.build()));
    return path;
}

uint32_t PixelAt(const thumbnail::RgbaPicture& picture, int x, int y) {
    const uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * picture.width + x) * 4];
    return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

TEST(Thumbnail, BestImageIsTheSmallestLargeEnoughElseTheLargest) {
    const std::vector<Candidate> sizes = {
        {16, 16, 32}, {48, 48, 8}, {32, 32, 4}, {48, 48, 32}, {256, 256, 32}};
    struct Case {
        int size;
        size_t expected;
    };
    for (Case c : std::vector<Case>{
             {1, 0}, {16, 0}, {17, 2}, {32, 2}, {33, 3}, {48, 3}, {100, 4}, {256, 4}, {1024, 4}}) {
        EXPECT_EQ(thumbnail::BestCandidate(sizes, c.size), c.expected) << c.size;
    }
    EXPECT_EQ(thumbnail::BestCandidate({}, 32), std::nullopt);
}

TEST(Thumbnail, FirstUsableGroupOfAModuleGivesTheIcon) {
    pixtest::ScratchDir dir;
    Bytes broken = Plain(32, kBlue);
    broken[pixtest::dib::kBitCount] = 3;  // no such depth: no icon can be made of it
    // Group 1 holds only the broken image; group 2 is the first the shell shows.
    std::string module =
        WriteModule(dir, {broken, Plain(16, kRed), Plain(48, kGreen)}, {{1}, {2, 3}, {1, 2}});
    struct Case {
        int size;
        gfx::Argb colour;
    };
    for (Case c : std::vector<Case>{{16, kRed}, {24, kGreen}, {96, kGreen}}) {
        auto picture = thumbnail::MakeThumbnail(module, c.size);
        ASSERT_TRUE(picture) << c.size;
        EXPECT_EQ(picture->width, c.size);
        EXPECT_EQ(picture->height, c.size);
        EXPECT_EQ(PixelAt(*picture, c.size / 2, c.size / 2), c.colour) << c.size;
    }
}

TEST(Thumbnail, IconFileImageKeepsItsTransparency) {
    pixtest::ScratchDir dir;
    // A 24-bit image whose mask makes the left half transparent.
    Bytes masked = pixtest::MakeDibBlock(
        32, 32, pixtest::DibFormat::Rgb24, [](int, int) { return kRed; },
        [](int x, int) { return x < 16; });
    std::string path = dir.file("one.ico");
    ASSERT_TRUE(pixtest::WriteFileBytes(path, pixtest::MakeIcoFile({Plain(16, kBlue), masked})));
    auto picture = thumbnail::MakeThumbnail(path, 32);
    ASSERT_TRUE(picture);
    EXPECT_EQ(PixelAt(*picture, 4, 10) >> 24, 0u);
    EXPECT_EQ(PixelAt(*picture, 28, 10), kRed);
    // Scaled down, the edge blends and both sides keep their alpha.
    auto small = thumbnail::MakeThumbnail(path, 20);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 20);
    EXPECT_EQ(PixelAt(*small, 1, 5) >> 24, 0u);
    EXPECT_EQ(PixelAt(*small, 18, 5), kRed);
}

TEST(Thumbnail, ImageDamagedInItsPixelsGivesWayToTheNextBest) {
    pixtest::ScratchDir dir;
    Bytes png = pixtest::MakePngBlock(64, 64, [](int, int) { return kGreen; });
    // Spoil the compressed pixels (IDAT follows the 33 bytes of signature and
    // IHDR): the header still reads, decoding fails.
    for (size_t i = 45; i < png.size() - 20; ++i) {
        png[i] ^= 0x5A;
    }
    std::string path = dir.file("two.ico");
    ASSERT_TRUE(pixtest::WriteFileBytes(path, pixtest::MakeIcoFile({Plain(16, kRed), png})));
    auto picture = thumbnail::MakeThumbnail(path, 64);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 64);
    EXPECT_EQ(PixelAt(*picture, 32, 32), kRed);
}

// Files that claim far more than their bytes hold: the work of a run stays
// bounded whatever the counts say.
TEST(Thumbnail, WorkIsBoundedWhateverTheFileClaims) {
    pixtest::ScratchDir dir;
    // Entries naming one image whose pixels prove damaged: decoded once.
    thumbnail::Work work;
    std::string path = dir.write("png.dll", pixtest::MakeBrokenPngGroupModule(65535));
    EXPECT_FALSE(thumbnail::MakeThumbnail(path, 48, &work));
    EXPECT_EQ(work.decodes, 1);

    // Thousands of names sharing one directory of a missing image: the
    // directory is read once.
    path = dir.write("missing.dll", pixtest::MakeSharedGroupModule(65535, 2000, false));
    EXPECT_FALSE(thumbnail::MakeThumbnail(path, 48, &work));
    EXPECT_EQ(work.decodes, 0);
    EXPECT_LE(work.entriesExamined, 2000u + 65535u);

    // 131,070 groups sharing a directory of a good image: the first group
    // is read however long the module took to open.
    path = dir.write("groups.dll", pixtest::MakeManyGroupsModule());
    EXPECT_TRUE(thumbnail::MakeThumbnail(path, 48, &work));

    // Many distinct damaged images: only the best few are tried.
    std::vector<Bytes> broken;
    std::vector<uint16_t> ids;
    for (uint32_t i = 0; i < 20; ++i) {
        broken.push_back(pixtest::BrokenPngBlock(16 + static_cast<int>(i), i));
        ids.push_back(static_cast<uint16_t>(i + 1));
    }
    pixtest::ScratchDir many;
    EXPECT_FALSE(thumbnail::MakeThumbnail(WriteModule(many, broken, {ids}), 48, &work));
    EXPECT_GE(work.decodes, 1);
    EXPECT_LE(work.decodes, 8);
}

TEST(Thumbnail, FilesWithoutIconsGiveNone) {
    pixtest::ScratchDir dir;
    std::string text = dir.file("text.dll");
    ASSERT_TRUE(pixtest::WriteFileBytes(text, Bytes(300, 'x')));
    std::string noGroups = WriteModule(dir, {Plain(32, kRed)}, {});
    for (const std::string& path : {text, noGroups, dir.file("missing.ico")}) {
        EXPECT_FALSE(thumbnail::MakeThumbnail(path, 64)) << path;
    }
}

int RunThumbnailer(const std::string& arguments) {
    int status = std::system((std::string(THUMBNAILER) + " " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Thumbnailer, WritesAPngWithAlphaOrNothing) {
    pixtest::ScratchDir dir;
    std::string module = WriteModule(dir, {Plain(48, kGreen)}, {{1}});
    std::string out = dir.file("thumb.png");
    ASSERT_EQ(RunThumbnailer("-s 128 '" + module + "' '" + out + "'"), 0);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, out.c_str()));
    EXPECT_EQ(image.width, 128u);
    EXPECT_EQ(image.height, 128u);
    EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_ALPHA);
    png_image_free(&image);

    std::string none = dir.file("none.png");
    std::string empty = dir.file("empty.dll");
    ASSERT_TRUE(pixtest::WriteFileBytes(empty, Bytes(10, 0)));
    EXPECT_EQ(RunThumbnailer("-s 128 '" + empty + "' '" + none + "'"), 1);
    EXPECT_FALSE(std::filesystem::exists(none));
    for (const char* wrong : {"-s 0 a b", "-s x a b", "a", "--bogus a b"}) {
        EXPECT_EQ(RunThumbnailer(wrong), 2) << wrong;
    }
    EXPECT_EQ(RunThumbnailer("--version"), 0);
}

// A file manager that made OUTPUT and holds it open (tumbler does) reads the
// picture back through its own descriptor; a failed run leaves its empty file
// empty.
TEST(Thumbnailer, WritesIntoAnOutputHeldOpenByTheCaller) {
    pixtest::ScratchDir dir;
    std::string module = WriteModule(dir, {Plain(48, kGreen)}, {{1}});
    std::string empty = dir.file("empty.dll");
    ASSERT_TRUE(pixtest::WriteFileBytes(empty, Bytes(10, 0)));
    std::string out = dir.file("held.png");
    const int fd = ::open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);

    EXPECT_EQ(RunThumbnailer("-s 32 '" + empty + "' '" + out + "'"), 1);
    EXPECT_EQ(::lseek(fd, 0, SEEK_END), 0);

    ASSERT_EQ(RunThumbnailer("-s 32 '" + module + "' '" + out + "'"), 0);
    const off_t length = ::lseek(fd, 0, SEEK_END);
    ASSERT_GT(length, 0);
    Bytes bytes(static_cast<size_t>(length));
    ASSERT_EQ(::pread(fd, bytes.data(), bytes.size(), 0), length);
    ::close(fd);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
    EXPECT_EQ(image.width, 32u);
    png_image_free(&image);
}

// OUTPUT that exists and is no regular file is left as it is (the program
// may run as root with a device node named), a symbolic link too, dangling or
// not: neither it nor what it leads to is written.
TEST(Thumbnailer, OutputThatIsNoRegularFileIsLeftAlone) {
    pixtest::ScratchDir dir;
    const std::string module = WriteModule(dir, {Plain(48, kGreen)}, {{1}});
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.file("folder");
    std::filesystem::create_directory(folder);
    std::vector<std::string> targets = {fifo, folder};
    const std::string device = dir.file("null");
    if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        targets.push_back(device);
    }
    for (const std::string& target : targets) {
        pixtest::CommandOutput run = pixtest::RunShellCommand(
            std::string(THUMBNAILER) + " -s 48 '" + module + "' '" + target + "' 2>&1");
        EXPECT_EQ(run.status, 1) << target;
        EXPECT_NE(run.out.find("not a regular file"), std::string::npos) << run.out;
        EXPECT_FALSE(std::filesystem::is_regular_file(target)) << target;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    const std::string picture = dir.file("picture.png");
    const Bytes old = {'o', 'l', 'd'};
    ASSERT_TRUE(pixtest::WriteFileBytes(picture, old));
    const std::string link = dir.file("link.png");
    std::filesystem::create_symlink(picture, link);
    const std::string dangling = dir.file("dangling.png");
    std::filesystem::create_symlink(dir.file("absent.png"), dangling);
    for (const std::string& target : {link, dangling}) {
        pixtest::CommandOutput run = pixtest::RunShellCommand(
            std::string(THUMBNAILER) + " -s 48 '" + module + "' '" + target + "' 2>&1");
        EXPECT_EQ(run.status, 1) << target;
        EXPECT_NE(run.out.find("not a regular file, left as it is"), std::string::npos) << run.out;
        EXPECT_TRUE(std::filesystem::is_symlink(target)) << target;
    }
    EXPECT_EQ(pixtest::ReadFileBytes(picture), old);
    EXPECT_FALSE(std::filesystem::exists(dir.file("absent.png")));
}

bool EndsWithPngEnd(const Bytes& bytes) {
    static const Bytes kEnd = {'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    return bytes.size() >= kEnd.size() && std::equal(kEnd.rbegin(), kEnd.rend(), bytes.rbegin());
}

unsigned PngWidth(const Bytes& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return 0;
    }
    const unsigned width = image.width;
    png_image_free(&image);
    return width;
}

// An existing OUTPUT, shorter or longer than the picture, becomes the picture
// exactly, in its own inode.
TEST(Thumbnailer, WritesOverAnExistingOutputInItsPlace) {
    pixtest::ScratchDir dir;
    const std::string module = WriteModule(dir, {Plain(48, kGreen)}, {{1}});
    for (size_t oldLength : {size_t{3}, size_t{200000}}) {
        SCOPED_TRACE(oldLength);
        const std::string out = dir.file("out" + std::to_string(oldLength) + ".png");
        ASSERT_TRUE(pixtest::WriteFileBytes(out, Bytes(oldLength, 'x')));
        struct stat before {};
        ASSERT_EQ(::stat(out.c_str(), &before), 0);

        ASSERT_EQ(RunThumbnailer("-s 48 '" + module + "' '" + out + "'"), 0);
        struct stat after {};
        ASSERT_EQ(::stat(out.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        const Bytes bytes = pixtest::ReadFileBytes(out);
        EXPECT_TRUE(EndsWithPngEnd(bytes));
        EXPECT_EQ(PngWidth(bytes), 48u);
    }
}

// A small file system of its own in a folder, mounted while it lives;
// mounting needs root.
class SmallFileSystem {
public:
    explicit SmallFileSystem(std::string folder) : folder_(std::move(folder)) {
        std::filesystem::create_directory(folder_);
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=256k") == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    bool mounted() const { return mounted_; }

    // Writes a file of the given name until no room is left.
    void fill(const std::string& name) const {
        const int fd = ::open((folder_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const Bytes block(4096, 'f');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }

private:
    std::string folder_;
    bool mounted_ = false;
};

// On a full disk an existing OUTPUT keeps its contents whole and a missing
// one is not made; once there is room, the picture is written.
TEST(Thumbnailer, FullDiskLeavesTheOutputAsItWas) {
    pixtest::ScratchDir dir;
    SmallFileSystem disk(dir.file("disk"));
    if (!disk.mounted()) {
        GTEST_SKIP() << "a file system can be mounted only as root";
    }
    // Noise: a picture of about 64 KB, far more than the old file's block.
    auto noise = [](int x, int y) {
        const uint32_t hash = (uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u) * 2654435761u;
        return static_cast<gfx::Argb>(0xFF000000u | hash >> 8);
    };
    const std::string module = WriteModule(
        dir, {pixtest::MakeDibBlock(128, 128, pixtest::DibFormat::Argb32, noise, {})}, {{1}});
    const std::string out = dir.file("disk/out.png");
    const Bytes old = {'o', 'l', 'd', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    ASSERT_TRUE(pixtest::WriteFileBytes(out, old));
    disk.fill("filler");

    EXPECT_EQ(RunThumbnailer("-s 128 '" + module + "' '" + out + "'"), 1);
    EXPECT_EQ(pixtest::ReadFileBytes(out), old);
    const std::string fresh = dir.file("disk/fresh.png");
    EXPECT_EQ(RunThumbnailer("-s 128 '" + module + "' '" + fresh + "'"), 1);
    // out.png and the filler, nothing half made.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("disk")),
                            std::filesystem::directory_iterator()),
              2);

    std::filesystem::remove(dir.file("disk/filler"));
    ASSERT_EQ(RunThumbnailer("-s 128 '" + module + "' '" + out + "'"), 0);
    const Bytes bytes = pixtest::ReadFileBytes(out);
    EXPECT_GT(bytes.size(), 4096u);
    EXPECT_EQ(PngWidth(bytes), 128u);
}

TEST(Thumbnailer, MissingInputIsNamedAsSuch) {
    pixtest::ScratchDir dir;
    pixtest::CommandOutput run =
        pixtest::RunShellCommand(std::string(THUMBNAILER) + " '" + dir.file("missing.exe") + "' '" +
                                 dir.file("out.png") + "' 2>&1");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("no such file"), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.png")));
}

}  // namespace
