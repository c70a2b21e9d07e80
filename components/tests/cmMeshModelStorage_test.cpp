/*
 * Stores height grids and reads them back, through the plain write data, the tiled form, the
 * packed archive block and the older-looking 16-bit packed heights, then damages the bytes to see
 * each form refused. BuildWriteData and ParseWriteData handle the raw bytes, while Store and Load
 * go through an archive that wraps those bytes, packed or not. FailingPacker swaps the compressor
 * that the models share, which is how the unpacked archive form is reached. Byte offsets in the
 * tests follow from these layouts, so a change of layout means changing them too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "components/cmMeshModel.h"
#include "components/cmMeshWriteData.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "util/utMessagePresenter.h"
#include "components/tests/cmNoHeightMark.h"

using Bytes = std::vector<uint8_t>;

namespace {

// 2 columns x 3 rows with a hole, placed and raised.
cmMeshModel Sample()
{
    // The cells are 2 wide and 3 high, so mixing up the two directions would show. Six heights
    // make the write data 64 + 6 * 4 = 88 bytes, the size used throughout the tests.
    cmMeshModel m(2, 3, 4, 9);
    m.m_heights = {0.5f, 1, kNo, 2, -3.25f, 4};
    m.SetOrigin(10, 20, 1.5f);
    return m;
}

// Overwrites four bytes in place, lowest first: 0x40000001 becomes 01 00 00 40. The buffer must
// already reach to at + 4.
void PutU32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Copies the bits of the float rather than its value, so a mark such as kNo arrives unchanged.
void AppendFloat(Bytes& b, float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// The header of the tiled form for a grid of columns x rows in tilesAcross x tilesDown tiles.
Bytes TiledHeader(int columns, int rows, int tilesAcross, int tilesDown)
{
    cmMeshModel m(columns, rows, static_cast<float>(columns), static_cast<float>(rows));
    // With a null buffer BuildWriteData just returns the size; the second call fills the buffer.
    Bytes b(m.BuildWriteData(nullptr));
    m.BuildWriteData(b.data());
    // The plain header ends at 64, so the 8 bytes after it were heights and are overwritten below.
    // The caller appends the tiles from offset 72 on.
    b.resize(72);
    PutU32(b, 0, 1);
    PutU32(b, 16, static_cast<uint32_t>(tilesAcross));
    PutU32(b, 20, static_cast<uint32_t>(tilesDown));
    PutU32(b, 60, 16);
    PutU32(b, 64, 4);
    PutU32(b, 68, 15);
    return b;
}

// Parses a copy the exact size of the input, so a read past its end is a heap overflow that
// AddressSanitizer reports.
bool Parse(cmMeshModel& m, const Bytes& bytes, size_t size)
{
    std::unique_ptr<uint8_t[]> exact(new uint8_t[size]);
    // A size below that of the input cuts the data short, which is how the tests truncate it.
    std::memcpy(exact.get(), bytes.data(), std::min(size, bytes.size()));
    return m.ParseWriteData(exact.get(), size);
}

Bytes Store(cmMeshModel& m)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    m.SerializeGrid(ar);
    ar.Close();
    return file.Data();
}

void Load(cmMeshModel& m, const Bytes& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    m.ReadFromArchive(ar);
}

// Gives the text of the error, or "(read)" when loading throws nothing, so an unexpected success
// fails the comparison with a visible reason.
std::wstring LoadError(const Bytes& bytes)
{
    cmMeshModel m;
    try {
        Load(m, bytes);
    } catch (const PersistError& e) {
        return e.Text();
    }
    return L"(read)";
}

// Compares floats exactly, since storing must not change a bit. The total width and the cached
// range are left out; tests that need them check them separately.
void ExpectSameGrid(const cmMeshModel& a, const cmMeshModel& b)
{
    EXPECT_EQ(a.m_columns, b.m_columns);
    EXPECT_EQ(a.m_rows, b.m_rows);
    EXPECT_EQ(a.m_heights, b.m_heights);
    EXPECT_EQ(a.m_cellWidth, b.m_cellWidth);
    EXPECT_EQ(a.m_cellHeight, b.m_cellHeight);
    EXPECT_EQ(a.m_originX, b.m_originX);
    EXPECT_EQ(a.m_originY, b.m_originY);
    EXPECT_EQ(a.m_originZ, b.m_originZ);
}

// Carries the code to FailingCompressor, whose parameters have no room for it.
int g_failWith = 0;
int FailingCompressor(const uint8_t*, size_t, uint8_t*, size_t&, uint8_t[5]) { return g_failWith; }

// Puts a compressor that fails with the given code in place for its lifetime.
struct FailingPacker {
    // SetCompressor returns the one it replaces, which is kept so that the destructor can put it
    // back. Without that, later tests would go on packing with the failing one.
    explicit FailingPacker(int code) : previous(cmMeshModel::SetCompressor(FailingCompressor)) { g_failWith = code; }
    ~FailingPacker() { cmMeshModel::SetCompressor(previous); }
    cmMeshModel::Compressor previous;
};
}  // namespace

TEST(cmMeshModelStorage, WriteDataOfAGridIsItsHeaderAndItsHeights)
{
    cmMeshModel m = Sample();
    ASSERT_TRUE(m.CheckValid());
    Bytes b(m.BuildWriteData(nullptr));
    ASSERT_EQ(b.size(), 88u);
    EXPECT_EQ(m.BuildWriteData(b.data()), 88u);
    // Format 2, the fixed 1, 2 columns and 3 rows, then zeros where the tiled form keeps its tile
    // counts.
    const Bytes head = {2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 24), head);
    EXPECT_EQ(Bytes(b.begin() + 60, b.begin() + 64), (Bytes{1, 0, 0, 0}));
    float f;
    std::memcpy(&f, &b[52], 4);
    EXPECT_EQ(f, -3.25f) << "the stored range is the true one";
    // Heights start at offset 64; the third one is the hole, stored as its mark.
    std::memcpy(&f, &b[64 + 4 * 2], 4);
    EXPECT_EQ(f, kNo);

    cmMeshModel back;
    ASSERT_TRUE(Parse(back, b, b.size()));
    ExpectSameGrid(back, m);
    EXPECT_EQ(back.m_minimum, -3.25f);
    EXPECT_EQ(back.m_width, 4);

    // A grid of its own must have the stored counts.
    cmMeshModel other(3, 2, 3, 2);
    // 3 x 2 has six cells as well, but the counts must match one by one, not just in their
    // product. The size in units may differ, as the 1 x 1 model below shows.
    EXPECT_FALSE(Parse(other, b, b.size()));
    cmMeshModel same(2, 3, 1, 1);
    EXPECT_TRUE(Parse(same, b, b.size()));
    EXPECT_EQ(same.m_heights, m.m_heights);

    // A NaN range is read as unknown.
    const float nan = std::nanf("");
    // Offset 56 holds the maximum. One bad end is enough to make both ends unknown.
    std::memcpy(&b[56], &nan, 4);
    ASSERT_TRUE(Parse(back, b, b.size()));
    EXPECT_EQ(back.m_minimum, kNo);
    EXPECT_EQ(back.m_maximum, kNo);
}

TEST(cmMeshModelStorage, DamagedWriteDataIsRefusedWithoutReadingPastIt)
{
    cmMeshModel m = Sample();
    Bytes good(m.BuildWriteData(nullptr));
    m.BuildWriteData(good.data());
    // Each case changes one field of an otherwise good copy, so a refusal can be put down to that
    // field.
    auto with = [&](size_t at, uint32_t v) {
        Bytes b = good;
        PutU32(b, at, v);
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        size_t size;
    };
    const Case cases[] = {
        {"49 bytes", good, 49},
        {"short of the header", good, 63},
        {"short of the heights", good, 87},
        {"format 3", with(0, 3), 88},
        {"not 1 at offset 4", with(4, 2), 88},
        {"no columns", with(8, 0), 88},
        {"negative rows", with(12, 0xFFFFFFFF), 88},
        {"counts whose product overflows", with(12, 0x40000001), 88},
    };
    for (const Case& c : cases) {
        cmMeshModel back;
        EXPECT_FALSE(Parse(back, c.bytes, c.size)) << c.what;
        EXPECT_FALSE(back.HasValues()) << c.what;
    }
    // A refused parse must leave a grid that was there before as it was.
    cmMeshModel kept = Sample();
    EXPECT_FALSE(Parse(kept, good, 87));
    ExpectSameGrid(kept, Sample());
}

TEST(cmMeshModelStorage, TiledWriteDataFillsTilesClippedToTheGrid)
{
    // 20 x 18 cells in 2 x 2 tiles: a constant tile, a full tile and two more constant ones.
    Bytes b = TiledHeader(20, 18, 2, 2);
    // Marker 1 is followed by one float for the whole tile, marker 2 by 256 floats, row after row.
    b.push_back(1);
    AppendFloat(b, 7);
    b.push_back(2);
    for (int k = 0; k < 256; ++k)
        AppendFloat(b, static_cast<float>(k));
    // Tiles run left to right, then up: these two cover rows 16 and 17, first columns 0 to 15,
    // then 16 to 19. The rest of each tile falls outside the grid.
    for (float v : {8.0f, kNo}) {
        b.push_back(1);
        AppendFloat(b, v);
    }
    cmMeshModel m;
    ASSERT_TRUE(Parse(m, b, b.size()));
    ASSERT_EQ(m.m_columns, 20);
    EXPECT_EQ(m.Height(0, 0), 7);
    EXPECT_EQ(m.Height(15, 15), 7);
    EXPECT_EQ(m.Height(16, 0), 0);       // tile 1, row 0, column 0
    EXPECT_EQ(m.Height(19, 15), 243);    // tile row 15, column 3
    EXPECT_EQ(m.Height(0, 16), 8);
    EXPECT_EQ(m.Height(19, 17), kNo);

    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // The counts must cover the grid: one tile across reaches 16 of the 20 columns, and one down
    // 16 of the 18 rows.
    for (const Case& c : {Case{"tile size 17", 60, 17}, Case{"8 bytes a value", 64, 8}, Case{"not 15", 68, 14},
                          Case{"tiles short of the columns", 16, 1}, Case{"tiles short of the rows", 20, 1},
                          Case{"more tiles than bytes", 16, 0x7FFFFFFF}}) {
        Bytes bad = b;
        PutU32(bad, c.at, c.value);
        cmMeshModel back;
        EXPECT_FALSE(Parse(back, bad, bad.size())) << c.what;
    }
    Bytes badMarker = b;
    // Offset 72 is the marker of the first tile, and 3 is neither of the two known kinds.
    badMarker[72] = 3;
    cmMeshModel back;
    EXPECT_FALSE(Parse(back, badMarker, badMarker.size()));
    // The full tile cut anywhere, and the last tile cut short.
    for (size_t size : {size_t{72}, size_t{76}, size_t{78}, size_t{78 + 1024}, b.size() - 1}) {
        cmMeshModel cut;
        EXPECT_FALSE(Parse(cut, b, size)) << size;
        EXPECT_FALSE(cut.HasValues());
    }
}

TEST(cmMeshModelStorage, ThePackedBlockReadsBackIdentical)
{
    cmMeshModel m = Sample();
    cmMeshWriteData data;
    ASSERT_TRUE(m.WriteToArchive(data));
    EXPECT_TRUE(data.m_packed);
    EXPECT_EQ(data.m_rawSize, 88u);
    EXPECT_EQ(data.m_properties, (std::array<uint8_t, 5>{0x5D, 0x00, 0x00, 0x10, 0x00}));

    const Bytes block = Store(m);
    // The leading zero marks the packed form. Then come the raw size 0x58 = 88, the property size
    // 5 and the five property bytes, which puts the packed size at offset 17 and the packed data
    // at 21.
    const Bytes head = {0, 0, 0, 0, 0x58, 0, 0, 0, 5, 0, 0, 0, 0x5D, 0x00, 0x00, 0x10, 0x00};
    ASSERT_GT(block.size(), head.size() + 4);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 17), head);
    uint32_t packedSize = 0;
    std::memcpy(&packedSize, &block[17], 4);
    EXPECT_EQ(packedSize, block.size() - 21);

    cmMeshModel back;
    Load(back, block);
    ExpectSameGrid(back, m);
    EXPECT_EQ(back.m_minimum, -3.25f);
    EXPECT_EQ(Store(back), block) << "stored again, byte for byte";

    // A model without a grid is written as 0 x 0 cells and reads back without one.
    cmMeshModel empty;
    empty.SetOrigin(1, 2, 3);
    cmMeshModel emptyBack(2, 2, 2, 2);
    // Keeps the counts of 2 x 2 but drops the heights, so the 0 columns checked below must come
    // from the block.
    emptyBack.m_heights.clear();
    Load(emptyBack, Store(empty));
    EXPECT_FALSE(emptyBack.HasValues());
    EXPECT_EQ(emptyBack.m_columns, 0);
    EXPECT_EQ(emptyBack.m_originZ, 3);
}

TEST(cmMeshModelStorage, AFailedPackingWarnsForEveryCodeAndWritesTheUnpackedForm)
{
    // The first four codes have texts of their own; 1 stands for a code without one.
    const std::pair<int, const wchar_t*> codes[] = {
        {2, L"cmMeshModel::WriteToArchive - LZMA insufficient memory"},
        {5, L"cmMeshModel::WriteToArchive - LZMA incorrect parameter"},
        {7, L"cmMeshModel::WriteToArchive - LZMA output buffer overflow"},
        {12, L"cmMeshModel::WriteToArchive - LZMA thread error"},
        {1, L"cmMeshModel::WriteToArchive - LZMA unknown return value"},
    };
    for (const auto& [code, text] : codes) {
        SCOPED_TRACE(code);
        FailingPacker failing(code);
        // Catches the warning box so the test can read its text.
        utScopedMessageResponder boxes;
        cmMeshModel m = Sample();
        const Bytes block = Store(m);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text,
                  std::wstring(L"Warning: insufficient memory to compress model data - writing uncompressed\n\n"
                               L"Warning = ") + text);
        // The unpacked form is its size, which is not zero, followed by the 88 bytes as they are.
        ASSERT_EQ(block.size(), 4u + 88u);
        EXPECT_EQ(Bytes(block.begin(), block.begin() + 4), (Bytes{0x58, 0, 0, 0}));
        Bytes raw(88);
        m.BuildWriteData(raw.data());
        EXPECT_EQ(Bytes(block.begin() + 4, block.end()), raw);

        cmMeshModel back;
        Load(back, block);
        ExpectSameGrid(back, m);
    }
}

TEST(cmMeshModelStorage, DamagedBlocksAreRefusedWithTheirText)
{
    cmMeshModel m = Sample();
    const Bytes packed = Store(m);
    const std::wstring invalid = L"cmMeshModel::InitialiseFromWriteData - Invalid data passed in";
    // In the packed block, offset 4 is the raw size, 8 the property size and 17 the packed size.
    auto patched = [&](size_t at, uint32_t v) {
        Bytes b = packed;
        PutU32(b, at, v);
        return b;
    };
    EXPECT_EQ(LoadError(patched(8, 4)), invalid) << "a property block of 4 bytes";
    EXPECT_EQ(LoadError(patched(8, 6)), invalid);
    EXPECT_EQ(LoadError(patched(17, static_cast<uint32_t>(packed.size()))), invalid) << "packed size past the end";
    EXPECT_EQ(LoadError(patched(4, 63)), invalid) << "raw size below a header";
    EXPECT_EQ(LoadError(patched(4, (1u << 30) + 1)), invalid) << "raw size above 1 GiB";
    EXPECT_EQ(LoadError(patched(4, 89)), invalid) << "unpacked data short of the raw size";
    // Unpacking to 80 bytes goes through, but the header and six heights need 88, so the refusal
    // comes from the parser and carries its text.
    EXPECT_EQ(LoadError(patched(4, 80)), L"cmMeshModel::ReadFromArchive - insufficient memory")
        << "a raw size short of the grid it holds";
    Bytes corrupt = packed;
    corrupt[12] = 0xFF;  // property byte: lc/lp/pb beyond their ranges
    EXPECT_EQ(LoadError(corrupt), L"cmMeshModel::InitialiseFromWriteData - LZMA unknown return value");

    // The unpacked form: a size beyond what follows, below a header, or data that does not parse.
    FailingPacker failing(5);
    // Storing with the failing compressor raises the warning, which has to be caught here too.
    utScopedMessageResponder boxes;
    Bytes unpacked = Store(m);
    Bytes beyond = unpacked;
    // 93 is more than the 88 bytes that follow the size, and 60 further down is less than the 64
    // of a header.
    PutU32(beyond, 0, 93);
    EXPECT_EQ(LoadError(beyond), invalid);
    Bytes small = unpacked;
    PutU32(small, 0, 60);
    EXPECT_EQ(LoadError(small), invalid);
    Bytes badFormat = unpacked;
    // Past the leading size, offset 4 is the first field of the write data, its format.
    PutU32(badFormat, 4, 3);
    EXPECT_EQ(LoadError(badFormat), L"cmMeshModel::ReadFromArchive - insufficient memory");
}

TEST(cmMeshModelStorage, WriteDataInTransitIsCheckedBeforeAllocating)
{
    cmMeshModel m = Sample();
    cmMeshWriteData data;
    ASSERT_TRUE(m.WriteToArchive(data));
    std::wstring error;
    cmMeshModel back;
    ASSERT_TRUE(back.InitialiseFromWriteData(data, error));
    EXPECT_TRUE(error.empty());
    ExpectSameGrid(back, m);

    cmMeshWriteData cut = data;
    // The sizes noted in data stay as they were, so the missing three bytes have to be noticed
    // from the data itself.
    cut.m_data.resize(cut.m_data.size() - 3);
    cmMeshModel none;
    EXPECT_FALSE(none.InitialiseFromWriteData(cut, error));
    EXPECT_EQ(error, L"cmMeshModel::InitialiseFromWriteData - Invalid data passed in");
    EXPECT_FALSE(none.HasValues());

    cmMeshWriteData empty;
    EXPECT_FALSE(none.InitialiseFromWriteData(empty, error));
    EXPECT_EQ(error, L"cmMeshModel::InitialiseFromWriteData - Invalid data passed in");
    cmMeshWriteData shortRaw;
    shortRaw.m_data.assign(88, 0);
    // Claims one byte more than the block holds.
    shortRaw.m_rawSize = 89;
    EXPECT_FALSE(none.InitialiseFromWriteData(shortRaw, error));
    EXPECT_EQ(error, L"cmMeshModel::InitialiseFromWriteData - Invalid data passed in");
    data.Clear();
    EXPECT_EQ(data.GetDataSize(), 0u);
    EXPECT_EQ(data.m_rawSize, 0u);
}

TEST(cmMeshModelStorage, PackedHeightsDecodeSixteenBitSteps)
{
    // Base 1.5, span 10: 0 is no height, 1 the base, 65001 the base plus the span.
    const uint16_t values[] = {0, 1, 32501, 65001};
    Bytes raw;
    AppendFloat(raw, 1.5f);
    AppendFloat(raw, 10.0f);
    // Low byte first. A value v above 0 stands for base + span * (v - 1) / 65000, so 32501 gives
    // 1.5 + 10 * 0.5 = 6.5.
    for (uint16_t v : values) {
        raw.push_back(static_cast<uint8_t>(v));
        raw.push_back(static_cast<uint8_t>(v >> 8));
    }
    auto deflated = [](const Bytes& plain) {
        // size goes in as the room available and comes back as the length used, so the buffer is
        // trimmed to it afterwards.
        uLongf size = compressBound(plain.size());
        Bytes out(size);
        compress(out.data(), &size, plain.data(), plain.size());
        out.resize(size);
        return out;
    };
    const Bytes block = deflated(raw);

    cmMeshModel m(2, 2, 2, 2);
    ASSERT_TRUE(m.InitialiseFromPackedHeights(block.data(), block.size()));
    EXPECT_EQ(m.m_heights, (std::vector<float>{kNo, 1.5f, 6.5f, 11.5f}));

    // Four cells need exactly 8 + 4 * 2 = 16 bytes; 17 and 15 are both refused and leave the model
    // empty.
    Bytes longer = raw, shorter = raw;
    longer.push_back(0);
    shorter.pop_back();
    for (const Bytes& plain : {longer, shorter}) {
        const Bytes other = deflated(plain);
        cmMeshModel n(2, 2, 2, 2);
        EXPECT_FALSE(n.InitialiseFromPackedHeights(other.data(), other.size())) << plain.size();
        EXPECT_TRUE(n.IsEmpty());
    }
    // The grid has to exist beforehand, because the block does not say how many cells it holds.
    cmMeshModel noGrid;
    EXPECT_FALSE(noGrid.InitialiseFromPackedHeights(block.data(), block.size()));
    EXPECT_FALSE(m.InitialiseFromPackedHeights(block.data(), block.size() - 1)) << "cut short";
    // A grid far larger than the block could ever inflate to is refused before allocating.
    cmMeshModel huge;
    // 256 million cells would need 512 million bytes, while deflated data can grow only about a
    // thousandfold. Setting the counts alone keeps the test from allocating such a grid itself.
    huge.m_columns = huge.m_rows = 16000;
    EXPECT_FALSE(huge.InitialiseFromPackedHeights(block.data(), block.size()));
    EXPECT_FALSE(huge.HasValues());
}
