// cmMeshModel: the stored forms of a height grid. The write data (format 2, written; format 1, the
// older tiled form, read), its LZMA packing with the unpacked fallback, the height-field block of
// archives and the 16-bit packed heights of the sibling products' model files.
//
// Every size read from stored bytes is checked against the bytes there before anything is
// allocated or copied, and a refused input leaves the model as it was.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include <zlib.h>

#include "components/cmLzmaCodec.h"
#include "components/cmMeshModel.h"
#include "components/cmMeshWriteData.h"
#include "platform/CArchive.h"
#include "util/utMessageBox.h"

namespace {
constexpr size_t kHeaderSize = 64;
constexpr size_t kTiledHeaderSize = 72;
constexpr int kTileSize = 16;
constexpr size_t kTileBytes = 4 * kTileSize * kTileSize;
// No stored grid is larger than this; it bounds what a packed block may ask us to allocate.
constexpr uint32_t kMaxRawSize = 1u << 30;
// Deflate cannot shrink data by more than this; it bounds the output of a zlib block of a given size.
constexpr uint64_t kMaxDeflateRatio = 1032;

// The SDK's code for a packed stream that ended before the output was full.
constexpr int kLzmaInputEnded = 6;

const wchar_t kInvalidData[] = L"cmMeshModel::InitialiseFromWriteData - Invalid data passed in";

cmMeshModel::Compressor g_compressor = cmLzmaCompress;

uint32_t GetU32(const uint8_t* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }
float GetFloat(const uint8_t* p) { return std::bit_cast<float>(GetU32(p)); }

void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutFloat(uint8_t* p, float v) { PutU32(p, std::bit_cast<uint32_t>(v)); }

// The counts of the write data's header.
struct Header {
    uint32_t format = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t tilesAcross = 0;
    int32_t tilesDown = 0;
};

// The texts for the SDK's codes, packing and unpacking.
const wchar_t* LzmaText(int code, bool packing)
{
    if (packing) {
        switch (code) {
        case 2: return L"cmMeshModel::WriteToArchive - LZMA insufficient memory";
        case 5: return L"cmMeshModel::WriteToArchive - LZMA incorrect parameter";
        case 7: return L"cmMeshModel::WriteToArchive - LZMA output buffer overflow";
        case 12: return L"cmMeshModel::WriteToArchive - LZMA thread error";
        default: return L"cmMeshModel::WriteToArchive - LZMA unknown return value";
        }
    }
    switch (code) {
    case 1: return L"cmMeshModel::InitialiseFromWriteData - LZMA error in data";
    case 2: return L"cmMeshModel::InitialiseFromWriteData - LZMA insufficient memory";
    case 5: return L"cmMeshModel::InitialiseFromWriteData - LZMA incorrect parameter";
    case 7: return L"cmMeshModel::InitialiseFromWriteData - LZMA output buffer overflow";
    case 12: return L"cmMeshModel::InitialiseFromWriteData - LZMA thread error";
    default: return L"cmMeshModel::InitialiseFromWriteData - LZMA unknown return value";
    }
}

// A buffer of size bytes, or false when it cannot be had.
bool TryResize(std::vector<uint8_t>& buffer, size_t size)
{
    try {
        buffer.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}
}  // namespace

cmMeshModel::Compressor cmMeshModel::SetCompressor(Compressor compressor)
{
    const Compressor previous = g_compressor;
    g_compressor = compressor ? compressor : cmLzmaCompress;
    return previous;
}

// ---- write data ----

size_t cmMeshModel::BuildWriteData(uint8_t* buffer) const
{
    const size_t cells = m_columns > 0 && m_rows > 0 ? size_t(m_columns) * size_t(m_rows) : 0;
    const size_t size = kHeaderSize + 4 * cells;
    if (!buffer)
        return size;
    std::memset(buffer, 0, kHeaderSize);
    PutU32(buffer + 0, 2);
    PutU32(buffer + 4, 1);
    PutU32(buffer + 8, static_cast<uint32_t>(m_columns));
    PutU32(buffer + 12, static_cast<uint32_t>(m_rows));
    // 16 and 20: no tiles in this format.
    PutFloat(buffer + 24, m_width);
    PutFloat(buffer + 28, m_height);
    PutFloat(buffer + 32, m_cellWidth);
    PutFloat(buffer + 36, m_cellHeight);
    PutFloat(buffer + 40, m_originX);
    PutFloat(buffer + 44, m_originY);
    PutFloat(buffer + 48, m_originZ);
    PutFloat(buffer + 52, m_minimum);
    PutFloat(buffer + 56, m_maximum);
    PutU32(buffer + 60, 1);
    for (size_t k = 0; k < cells; ++k)
        PutFloat(buffer + kHeaderSize + 4 * k, k < m_heights.size() ? m_heights[k] : NoHeight);
    return size;
}

void cmMeshModel::WriteTile(int tileIndex, int tilesAcross, const float* values, float fill)
{
    if (tileIndex < 0 || tilesAcross <= 0 || !HasGrid())
        return;
    const int64_t column0 = int64_t{kTileSize} * (tileIndex % tilesAcross);
    const int64_t row0 = int64_t{kTileSize} * (tileIndex / tilesAcross);
    for (int r = 0; r < kTileSize && row0 + r < m_rows; ++r)
        for (int c = 0; c < kTileSize && column0 + c < m_columns; ++c)
            m_heights[static_cast<size_t>(row0 + r) * m_columns + static_cast<size_t>(column0 + c)] =
                values ? values[r * kTileSize + c] : fill;
}

void cmMeshModel::SetTile(int tileIndex, int tilesAcross, const float* values)
{
    if (values)
        WriteTile(tileIndex, tilesAcross, values, 0.0f);
}

void cmMeshModel::FillTile(int tileIndex, int tilesAcross, float value)
{
    WriteTile(tileIndex, tilesAcross, nullptr, value);
}

bool cmMeshModel::ParseWriteData(const uint8_t* bytes, size_t size)
{
    // The header runs to offset 64; anything shorter is damaged.
    if (!bytes || size < kHeaderSize)
        return false;
    Header h;
    h.format = GetU32(bytes);
    if ((h.format != 1 && h.format != 2) || GetU32(bytes + 4) != 1)
        return false;
    h.columns = GetI32(bytes + 8);
    h.rows = GetI32(bytes + 12);
    // A model without a grid writes 0 x 0 cells; that reads back as such, into a model without
    // values. Any other count of 0 or less is damage.
    const bool noGrid = h.format == 2 && h.columns == 0 && h.rows == 0;
    if (!noGrid && (h.columns <= 0 || h.rows <= 0 || int64_t{h.columns} * h.rows > kMaxCells))
        return false;
    if (!m_heights.empty() && (h.columns != m_columns || h.rows != m_rows || !HasGrid()))
        return false;
    const uint64_t cells = uint64_t(h.columns) * uint64_t(h.rows);

    // Check the whole body before anything of this model changes.
    std::vector<size_t> tileOffsets;
    if (h.format == 1) {
        if (size <= kTiledHeaderSize || GetU32(bytes + 60) != kTileSize || GetU32(bytes + 64) != 4
            || GetU32(bytes + 68) != 15)
            return false;
        h.tilesAcross = GetI32(bytes + 16);
        h.tilesDown = GetI32(bytes + 20);
        // The tiles must cover the grid, and each takes at least 5 bytes.
        const int64_t needAcross = (int64_t{h.columns} + kTileSize - 1) / kTileSize;
        const int64_t needDown = (int64_t{h.rows} + kTileSize - 1) / kTileSize;
        if (h.tilesAcross < needAcross || h.tilesDown < needDown
            || uint64_t(h.tilesAcross) * uint64_t(h.tilesDown) > (size - kTiledHeaderSize) / 5)
            return false;
        const size_t tiles = size_t(h.tilesAcross) * size_t(h.tilesDown);
        tileOffsets.reserve(tiles);
        size_t at = kTiledHeaderSize;
        for (size_t n = 0; n < tiles; ++n) {
            if (at >= size)
                return false;
            const size_t length = bytes[at] == 1 ? 1 + 4 : bytes[at] == 2 ? 1 + kTileBytes : 0;
            if (length == 0 || length > size - at)
                return false;
            tileOffsets.push_back(at);
            at += length;
        }
    } else if (uint64_t(size) < kHeaderSize + 4 * cells) {
        return false;
    }

    if (m_heights.empty() && !noGrid) {
        if (!AllocateValues(h.columns, h.rows))
            return false;
        std::fill(m_heights.begin(), m_heights.end(), NoHeight);
    }
    m_columns = h.columns;
    m_rows = h.rows;
    m_width = GetFloat(bytes + 24);
    m_height = GetFloat(bytes + 28);
    m_cellWidth = GetFloat(bytes + 32);
    m_cellHeight = GetFloat(bytes + 36);
    m_originX = GetFloat(bytes + 40);
    m_originY = GetFloat(bytes + 44);
    m_originZ = GetFloat(bytes + 48);
    m_minimum = GetFloat(bytes + 52);
    m_maximum = GetFloat(bytes + 56);
    if (std::isnan(m_minimum) || std::isnan(m_maximum))
        m_minimum = m_maximum = NoHeight;

    if (h.format == 2) {
        for (size_t k = 0; k < cells; ++k)
            m_heights[k] = GetFloat(bytes + kHeaderSize + 4 * k);
        return true;
    }
    float tile[kTileSize * kTileSize];
    for (size_t n = 0; n < tileOffsets.size(); ++n) {
        const uint8_t* p = bytes + tileOffsets[n];
        if (p[0] == 1) {
            FillTile(static_cast<int>(n), h.tilesAcross, GetFloat(p + 1));
        } else {
            for (int k = 0; k < kTileSize * kTileSize; ++k)
                tile[k] = GetFloat(p + 1 + 4 * k);
            SetTile(static_cast<int>(n), h.tilesAcross, tile);
        }
    }
    return true;
}

// ---- packing ----

bool cmMeshModel::WriteToArchive(cmMeshWriteData& data) const
{
    data.Clear();
    const size_t rawSize = BuildWriteData(nullptr);
    std::vector<uint8_t> raw;
    if (rawSize > UINT32_MAX || !TryResize(raw, rawSize))
        return false;
    BuildWriteData(raw.data());

    std::vector<uint8_t> packed;
    int code = 2;  // a buffer we cannot have counts as the packer's own shortage
    std::array<uint8_t, 5> properties{};
    if (TryResize(packed, 2 * rawSize)) {
        size_t packedSize = packed.size();
        code = g_compressor(raw.data(), raw.size(), packed.data(), packedSize, properties.data());
        if (code == 0 && packedSize <= packed.size()) {
            packed.resize(packedSize);
            data.m_data.swap(packed);
            data.m_packed = true;
            data.m_rawSize = static_cast<uint32_t>(rawSize);
            data.m_properties = properties;
            return true;
        }
        if (code == 0)
            code = 7;
    }
    std::vector<uint8_t>().swap(packed);
    utMessageBox(std::wstring(L"Warning: insufficient memory to compress model data - writing uncompressed\n\n"
                              L"Warning = ")
                     + LzmaText(code, true),
                 MB_OK);
    data.m_data.swap(raw);
    data.m_packed = false;
    data.m_rawSize = static_cast<uint32_t>(rawSize);
    return true;
}

bool cmMeshModel::InitialiseFromWriteData(const cmMeshWriteData& data, std::wstring& error)
{
    error.clear();
    // The sizes are checked before anything is allocated: a raw size outside what a grid can
    // take, or unpacked data shorter than it claims, is damaged.
    if (data.m_data.empty() || data.m_rawSize < kHeaderSize || data.m_rawSize > kMaxRawSize
        || (!data.m_packed && data.m_rawSize > data.m_data.size())) {
        error = kInvalidData;
        return false;
    }
    std::vector<uint8_t> unpacked;
    const uint8_t* bytes = data.m_data.data();
    if (data.m_packed) {
        if (!TryResize(unpacked, data.m_rawSize)) {
            error = L"cmMeshModel::InitialiseFromWriteData - insufficient memory";
            return false;
        }
        size_t used = data.m_data.size(), written = unpacked.size();
        const int code = cmLzmaUncompress(data.m_data.data(), used, unpacked.data(), written, data.m_properties.data(),
                                          data.m_properties.size());
        // Packed data that run out before the raw size is filled are damaged like a short block.
        if (code == kLzmaInputEnded || (code == 0 && written != data.m_rawSize)) {
            error = kInvalidData;
            return false;
        }
        if (code != 0) {
            error = LzmaText(code, false);
            return false;
        }
        bytes = unpacked.data();
    }
    if (!ParseWriteData(bytes, data.m_rawSize)) {
        error = L"cmMeshModel::ReadFromArchive - insufficient memory";
        return false;
    }
    CheckValid();
    return true;
}

// ---- the archive block ----

void cmMeshModel::SerializeGrid(CArchive& ar)
{
    CheckValid();
    cmMeshWriteData data;
    if (!WriteToArchive(data))
        throw PersistError(L"cmMeshModel::WriteToArchive - insufficient memory");
    if (data.m_packed) {
        ar << int32_t{0} << static_cast<int32_t>(data.m_rawSize) << int32_t{5};
        ar.Write(data.m_properties.data(), data.m_properties.size());
        ar << static_cast<int32_t>(data.GetDataSize());
    } else {
        ar << static_cast<int32_t>(data.m_rawSize);
    }
    ar.Write(data.m_data.data(), data.m_data.size());
}

void cmMeshModel::ReadFromArchive(CArchive& ar)
{
    cmMeshWriteData data;
    int32_t first = 0;
    ar >> first;
    uint32_t stored = 0;
    if (first != 0) {
        data.m_rawSize = stored = static_cast<uint32_t>(first);
    } else {
        int32_t rawSize = 0, propertySize = 0, packedSize = 0;
        ar >> rawSize >> propertySize;
        if (propertySize != 5)
            throw PersistError(kInvalidData);
        ar.ReadExact(data.m_properties.data(), data.m_properties.size());
        ar >> packedSize;
        data.m_packed = true;
        data.m_rawSize = static_cast<uint32_t>(rawSize);
        stored = static_cast<uint32_t>(packedSize);
    }
    if (stored == 0 || stored > ar.BytesLeft() || data.m_rawSize < kHeaderSize || data.m_rawSize > kMaxRawSize)
        throw PersistError(kInvalidData);
    if (!TryResize(data.m_data, stored))
        throw PersistError(L"cmMeshModel::ReadFromArchive - insufficient memory");
    ar.ReadExact(data.m_data.data(), stored);
    std::wstring error;
    if (!InitialiseFromWriteData(data, error))
        throw PersistError(error);
}

// ---- 16-bit packed heights ----

bool cmMeshModel::InitialiseFromPackedHeights(const uint8_t* bytes, size_t size)
{
    if (!bytes || size == 0 || m_columns <= 0 || m_rows <= 0 || int64_t{m_columns} * m_rows > kMaxCells)
        return false;
    const size_t cells = static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows);
    const size_t expected = 8 + 2 * cells;
    // A block this short cannot inflate to that much: refuse it before allocating.
    if (expected > uint64_t(size) * kMaxDeflateRatio + 64)
        return false;
    std::vector<uint8_t> buffer;
    if (!TryResize(buffer, expected))
        return false;
    uLongf produced = static_cast<uLongf>(expected);
    if (uncompress(buffer.data(), &produced, bytes, static_cast<uLong>(size)) != Z_OK || produced != expected)
        return false;
    if (m_heights.size() != cells && !AllocateValues(m_columns, m_rows))
        return false;
    const float base = GetFloat(buffer.data()), span = GetFloat(buffer.data() + 4);
    for (size_t k = 0; k < cells; ++k) {
        const unsigned v = buffer[8 + 2 * k] | unsigned{buffer[9 + 2 * k]} << 8;
        m_heights[k] = v == 0 ? NoHeight : base + span * (static_cast<float>(v - 1) / 65000.0f);
    }
    InvalidateHeightRange();
    return true;
}
