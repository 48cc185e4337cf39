// Damaged, truncated and oversized image blocks give no icon, never a crash,
// hang or huge allocation.

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include "platform/gfx/Gfx.h"
#include "support/ImageBlocks.h"

namespace {

using pixtest::Bytes;
using pixtest::DibFormat;
namespace dib = pixtest::dib;

// Gives opaque colours that depend on the column alone: even columns are 0xFFC0A080, odd ones
// 0xFF204060. Two colours fit even the 1-bit format, so one pattern serves the DIB formats and the
// PNG alike.
gfx::Argb Stripes(int x, int /*y*/) {
    return x % 2 ? 0xFF204060 : 0xFFC0A080;
}
bool Corner(int x, int y) {
    return x == 0 && y == 0;
}

// The default block is 128 bytes: 40 of header, 16 colours of 4 bytes, then 3 colour rows and 3
// mask rows of 4 bytes each. Tests below rely on these sizes when they cut the block or expect an
// offset.
Bytes SmallDib(DibFormat format = DibFormat::Indexed4) {
    return pixtest::MakeDibBlock(5, 3, format, Stripes, Corner);
}

Bytes SmallPng() {
    return pixtest::MakePngBlock(5, 3, Stripes);
}

TEST(DamagedBlock, EveryTruncationOfADibIsRefused) {
    // Argb32 cannot join this list: cutting off exactly its whole mask leaves a block that still
    // decodes, as ThirtyTwoBitsWithoutMaskUseAnEmptyMask shows.
    for (DibFormat format : {DibFormat::Indexed1, DibFormat::Indexed4, DibFormat::Indexed8,
                             DibFormat::Bitfields565, DibFormat::Rgb24}) {
        Bytes block = SmallDib(format);
        // The whole block must be accepted first, or the refusals below would prove nothing about
        // its length.
        ASSERT_NE(gfx::CreateIconFromResourceEx(block, 0, 0), nullptr);
        EXPECT_TRUE(gfx::CanMakeIcon(block));
        // Runs from the empty block to one byte short of the whole. The full length is left out
        // because it is valid.
        for (size_t length = 0; length < block.size(); ++length) {
            std::span<const uint8_t> cut(block.data(), length);
            EXPECT_EQ(gfx::CreateIconFromResourceEx(cut, 0, 0), nullptr)
                << "bits " << pixtest::BitCountOf(format) << ", length " << length;
            // The check without decoding (which decides the pane's entries)
            // agrees.
            EXPECT_FALSE(gfx::CanMakeIcon(cut))
                << "bits " << pixtest::BitCountOf(format) << ", length " << length;
        }
    }
}

TEST(DamagedBlock, EveryTruncationOfAPngIsRefused) {
    Bytes block = SmallPng();
    ASSERT_NE(gfx::CreateIconFromResourceEx(block, 0, 0), nullptr);
    EXPECT_TRUE(gfx::CanMakeIcon(block));
    // The longest cut loses just the last byte, after the compressed image data, so a decoder that
    // stops once it has its pixels would fail here.
    for (size_t length = 0; length < block.size(); ++length) {
        std::span<const uint8_t> cut(block.data(), length);
        EXPECT_EQ(gfx::CreateIconFromResourceEx(cut, 0, 0), nullptr) << "length " << length;
        EXPECT_FALSE(gfx::CanMakeIcon(cut)) << "length " << length;
    }
}

struct DamageCase {
    // Becomes part of the test's name, so it must be unique in the list and hold only letters,
    // digits and underscores.
    const char* name;
    // Called in the test body, so a block is built when its test runs and not when the list is
    // registered. It holds lambdas as well as the plain function PngWithShortImageData.
    std::function<Bytes()> make;
};

// Overwrites four bytes of a valid block and keeps its length, so a refusal comes from the changed
// field and not from missing data.
Bytes DibWith(size_t offset, uint32_t value, DibFormat format = DibFormat::Indexed4) {
    Bytes block = SmallDib(format);
    pixtest::PutU32(block, offset, value);
    return block;
}

// Planes and bit count are neighbouring 16-bit fields. Writing either with DibWith would also
// overwrite the two bytes after it.
Bytes DibWith16(size_t offset, uint16_t value) {
    Bytes block = SmallDib();
    pixtest::PutU16(block, offset, value);
    return block;
}

// PNG chunks: length, type, data, CRC over type and data.
void AppendChunk(Bytes& png, const char* type, std::span<const uint8_t> data) {
    Bytes chunk(8);
    for (int i = 0; i < 4; ++i) {
        // PNG numbers are big-endian, so the shifts run 24, 16, 8, 0: a length of 0x0102 is
        // written as 00 00 01 02.
        chunk[i] = static_cast<uint8_t>(data.size() >> (24 - 8 * i));
        chunk[4 + i] = static_cast<uint8_t>(type[i]);
    }
    chunk.insert(chunk.end(), data.begin(), data.end());
    // Starts at the type, because the CRC leaves out the length field, and must be worked out
    // before its own bytes are appended. For an empty IEND it covers the four type bytes alone.
    uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(4 + data.size()));
    for (int i = 0; i < 4; ++i) {
        chunk.push_back(static_cast<uint8_t>(crc >> (24 - 8 * i)));
    }
    png.insert(png.end(), chunk.begin(), chunk.end());
}

// A well-formed PNG whose compressed image data ends before the last row.
Bytes PngWithShortImageData() {
    // The largest sum is 63 * 7919 + 63 * 104729 = 7096824, below 2^24, so the colours vary
    // without disturbing the opaque alpha byte.
    Bytes whole = pixtest::MakePngBlock(64, 64, [](int x, int y) {
        return 0xFF000000u | static_cast<uint32_t>(x * 7919 + y * 104729);
    });
    // Signature and IHDR are the first 33 bytes; the single IDAT follows.
    const size_t idat = 33;
    uint32_t length = (uint32_t{whole[idat]} << 24) | (uint32_t{whole[idat + 1]} << 16) |
                      (uint32_t{whole[idat + 2]} << 8) | whole[idat + 3];
    // Guards the fixed offset 33: if the block maker put another chunk before the image data, the
    // length read above would belong to that chunk.
    EXPECT_EQ(std::string(whole.begin() + idat + 4, whole.begin() + idat + 8), "IDAT");
    Bytes png(whole.begin(), whole.begin() + idat);
    // The data starts 8 bytes into the chunk, after length and type. AppendChunk writes a new
    // length and CRC for the first half, so the chunk itself is valid and the fault shows up only
    // when the data is inflated.
    AppendChunk(png, "IDAT", std::span<const uint8_t>(whole).subspan(idat + 8, length / 2));
    AppendChunk(png, "IEND", {});
    return png;
}

// The 5 x 3 RGBA image of SmallPng with its image data compressed here, followed
// by extra zero bytes inside the same compressed stream.
Bytes PngWithImageData(size_t extraZeros) {
    // Holds the image as PNG stores it before compression: 3 rows of one filter byte and 5 * 4
    // colour bytes, 63 bytes in all.
    Bytes raw;
    for (int y = 0; y < 3; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < 5; ++x) {
            gfx::Argb c = Stripes(x, y);
            // Argb keeps alpha in the top byte, while PNG wants red, green, blue, alpha:
            // 0xFFC0A080 becomes C0 A0 80 FF.
            raw.insert(raw.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                   static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24)});
        }
    }
    raw.resize(raw.size() + extraZeros, 0);
    // An upper bound, used to size the buffer. The call to compress replaces it with the number of
    // bytes really written.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    EXPECT_EQ(compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())),
              Z_OK);
    // Drops the unused end of the buffer, which would otherwise go into the IDAT chunk as stray
    // bytes after the stream.
    packed.resize(packedSize);
    Bytes small = SmallPng();
    Bytes png(small.begin(), small.begin() + 33);  // signature and IHDR
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", {});
    return png;
}

TEST(DamagedBlock, CompressedDataBeyondTheImageIsRefused) {
    // With no extra bytes the same builder must give an icon. This shows that the refusal below
    // comes from the surplus: 1048639 inflated bytes where the image needs 63.
    EXPECT_NE(gfx::CreateIconFromResourceEx(PngWithImageData(0), 0, 0), nullptr);
    // Zeros pack about 1000 : 1, so a small block could cost a lot of inflating.
    EXPECT_EQ(gfx::CreateIconFromResourceEx(PngWithImageData(1 << 20), 0, 0), nullptr);
}

Bytes PngWithFlippedByte(size_t offsetFromIdat) {
    Bytes block = SmallPng();
    // The stored CRC is left alone and no longer matches. Offset 10 is the third byte of
    // compressed data, since length and type take the first 8. A position past the end makes at()
    // throw.
    block.at(33 + offsetFromIdat) ^= 0x01;
    return block;
}

class DamagedBlocks : public ::testing::TestWithParam<DamageCase> {};

// Each block is tried at its own size and at 32 x 32, so asking for scaling must not get round the
// checks.
TEST_P(DamagedBlocks, GiveNoIcon) {
    Bytes block = GetParam().make();
    EXPECT_EQ(gfx::CreateIconFromResourceEx(block, 0, 0), nullptr);
    EXPECT_EQ(gfx::CreateIconFromResourceEx(block, 32, 32), nullptr);
    // Without decoding, a BITMAPINFOHEADER image's damage is always seen; a
    // PNG image's only where it lies outside the compressed data.
    if (!gfx::IsPngBlock(block)) {
        EXPECT_FALSE(gfx::CanMakeIcon(block));
    }
}

// The stored height counts colour and mask rows together, 6 for 3 rows: 7 cannot be halved, and 2
// * 1025 asks for 1025 rows. A colour count of 0x40000001 times 4 wraps to 4 in 32 bits, so a
// wrapped table size would look small enough to fit. Mask 0xF00F has two separate runs of bits,
// and 0x1F0000 lies wholly above a 16-bit pixel.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedBlocks,
    ::testing::Values(
        DamageCase{"Empty", [] { return Bytes(); }},
        DamageCase{"HeaderSize39", [] { return DibWith(dib::kSize, 39); }},
        DamageCase{"HeaderSizeBeyondBlock", [] { return DibWith(dib::kSize, 0x7FFFFFFF); }},
        DamageCase{"HeightOdd", [] { return DibWith(dib::kHeight, 7); }},
        DamageCase{"HeightNegative",
                   [] { return DibWith(dib::kHeight, static_cast<uint32_t>(-6)); }},
        DamageCase{"HeightZero", [] { return DibWith(dib::kHeight, 0); }},
        DamageCase{"HeightBeyondLimit", [] { return DibWith(dib::kHeight, 2 * 1025); }},
        DamageCase{"WidthZero", [] { return DibWith(dib::kWidth, 0); }},
        DamageCase{"WidthNegative", [] { return DibWith(dib::kWidth, static_cast<uint32_t>(-5)); }},
        DamageCase{"Width100000", [] { return DibWith(dib::kWidth, 100000); }},
        DamageCase{"WidthHuge", [] { return DibWith(dib::kWidth, 0x7FFFFFFF); }},
        DamageCase{"Planes2", [] { return DibWith16(dib::kPlanes, 2); }},
        DamageCase{"BitCount7", [] { return DibWith16(dib::kBitCount, 7); }},
        DamageCase{"BitCount0", [] { return DibWith16(dib::kBitCount, 0); }},
        DamageCase{"ClrUsedHuge", [] { return DibWith(dib::kClrUsed, 0xFFFFFFFF); }},
        DamageCase{"ClrUsedWrapsTimesFour", [] { return DibWith(dib::kClrUsed, 0x40000001); }},
        DamageCase{"CompressionRle8", [] { return DibWith(dib::kCompression, 1); }},
        DamageCase{"CompressionPng", [] { return DibWith(dib::kCompression, 5); }},
        DamageCase{"BitfieldsOn24Bits",
                   [] { return DibWith(dib::kCompression, 3, DibFormat::Rgb24); }},
        DamageCase{"BitfieldMaskWithHoles",
                   [] { return DibWith(dib::kHeaderSize, 0xF00F, DibFormat::Bitfields565); }},
        DamageCase{"BitfieldMaskBeyond16Bits",
                   [] { return DibWith(dib::kHeaderSize, 0x1F0000, DibFormat::Bitfields565); }},
        DamageCase{"PngWidth2Pow31",
                   [] {
                       Bytes png = SmallPng();
                       // PNG allows sizes up to 2^31 - 1. This is one more, and would turn
                       // negative in a signed 32-bit integer.
                       pixtest::SetPngSize(png, 0x80000000u, 3);
                       return png;
                   }},
        DamageCase{"PngBeyondLimit",
                   [] {
                       Bytes png = SmallPng();
                       pixtest::SetPngSize(png, 5000, 3);
                       return png;
                   }},
        DamageCase{"PngShortImageData", PngWithShortImageData},
        DamageCase{"PngCrcErrorInImageData", [] { return PngWithFlippedByte(10); }},
        DamageCase{"PngCrcErrorInHeader",
                   [] {
                       Bytes png = SmallPng();
                       // The header's CRC covers bytes 12 to 28, type and data. Changing one of
                       // them without a new CRC makes the chunk invalid.
                       png.at(20) ^= 0x01;  // inside IHDR's width
                       return png;
                   }},
        DamageCase{"SignatureOnly",
                   [] {
                       Bytes png = SmallPng();
                       // Eight bytes are just enough to be recognised as a PNG, but there is no
                       // IHDR to read a size from.
                       png.resize(8);
                       return png;
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The check names the kind of failure and, for damage, the field's offset:
// a user can mend damage, not a limit of this program.
TEST(DamagedBlock, TheCheckTellsDamageFromLimits) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        pix::ReadErrorKind kind;
        // For damage, the byte position counted from the start of the block; the cases beyond a
        // limit expect 0.
        uint64_t offset;
    };
    // In "no mask" the 12 bytes cut off are the 3 mask rows of 4 bytes. The expected offset 40 +
    // 64 + 12 = 116 is where the mask should have begun.
    const Case cases[] = {
        {"width 0", [](Bytes& b) { pixtest::PutU32(b, dib::kWidth, 0); },
         pix::ReadErrorKind::Damaged, dib::kWidth},
        {"odd height", [](Bytes& b) { pixtest::PutU32(b, dib::kHeight, 7); },
         pix::ReadErrorKind::Damaged, dib::kHeight},
        {"two planes", [](Bytes& b) { pixtest::PutU16(b, dib::kPlanes, 2); },
         pix::ReadErrorKind::Damaged, dib::kPlanes},
        {"compressed", [](Bytes& b) { pixtest::PutU32(b, dib::kCompression, 1); },
         pix::ReadErrorKind::Damaged, dib::kCompression},
        {"no mask", [](Bytes& b) { b.resize(b.size() - 12); }, pix::ReadErrorKind::Damaged,
         dib::kHeaderSize + 16 * 4 + 3 * 4},
        {"wide", [](Bytes& b) { pixtest::PutU32(b, dib::kWidth, 1025); },
         pix::ReadErrorKind::BeyondLimits, 0},
        {"tall", [](Bytes& b) { pixtest::PutU32(b, dib::kHeight, 2 * 4096); },
         pix::ReadErrorKind::BeyondLimits, 0},
    };
    for (const Case& c : cases) {
        Bytes block = SmallDib();
        // An empty result means the image is acceptable. Each case starts from a fresh block, so
        // changes do not add up.
        ASSERT_FALSE(gfx::CheckIconImage(block).has_value());
        c.change(block);
        auto error = gfx::CheckIconImage(block);
        ASSERT_TRUE(error.has_value()) << c.name;
        EXPECT_EQ(error->kind, c.kind) << c.name << ": " << error->text();
        EXPECT_EQ(error->offset, c.offset) << c.name << ": " << error->text();
    }
    Bytes png = SmallPng();
    pixtest::SetPngSize(png, 2000, 3);
    auto error = gfx::CheckIconImage(png);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, pix::ReadErrorKind::BeyondLimits);
}

// The one place bitmap sizes are worked out: rows padded to 4 bytes, and no
// size that wraps around.
TEST(DibSizes, RowsArePaddedAndOverflowIsRefused) {
    // Bits are rounded up to whole 4-byte units: 33 bits need 5 bytes and take 8, and 5 * 24 = 120
    // bits need 15 and take 16. A width of 0 is a valid size of 0, unlike a negative one.
    EXPECT_EQ(gfx::DibRowBytes(1, 1), 4u);
    EXPECT_EQ(gfx::DibRowBytes(33, 1), 8u);
    EXPECT_EQ(gfx::DibRowBytes(5, 24), 16u);
    EXPECT_EQ(gfx::DibRowBytes(0, 32), 0u);
    EXPECT_EQ(gfx::DibImageBytes(5, 3, 4), 12u);
    EXPECT_EQ(gfx::DibRowBytes(-1, 8), std::nullopt);
    EXPECT_EQ(gfx::DibImageBytes(4, -1, 8), std::nullopt);
    // The exact result is 2^64 - 2^34 + 4, which just fits a 64-bit size_t, so a check that
    // refuses too early fails here. With INT32_MAX bits per pixel, below, the size is near 2^90
    // and fits neither width.
    EXPECT_EQ(gfx::DibImageBytes(INT32_MAX, INT32_MAX, 32),
              sizeof(size_t) >= 8 ? std::optional<size_t>(size_t{INT32_MAX} * 4 * INT32_MAX)
                                  : std::nullopt);
    EXPECT_EQ(gfx::DibImageBytes(INT32_MAX, INT32_MAX, INT32_MAX), std::nullopt);
}

}  // namespace
