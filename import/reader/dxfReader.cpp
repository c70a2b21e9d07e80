#include "import/reader/dxfReader.h"

#include "import/reader/dxfReadGroupParser.h"
#include "import/reader/dxfReadScanner.h"
#include "import/reader/dxfReadVectoriser.h"
#include "util/utLargeAllocator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

uint32_t dxfReader::AciToRgb(int index)
{
    static const uint32_t base[10] = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00,
                                      0xFF0000, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
    if (index <= 0 || index > 255) return 0xFFFFFF;
    if (index < 10) return base[index];
    if (index >= 250) {
        static const uint32_t grey[6] = {51, 91, 132, 173, 214, 255};
        uint32_t g = grey[index - 250];
        return g | (g << 8) | (g << 16);
    }
    int i = index - 10;
    double hue = (i / 10) * 15.0;
    static const double values[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
    double val = values[(i % 10) / 2];
    double sat = (i % 2) ? 0.5 : 1.0;
    return dxfRead::Hsv(hue, sat, val);
}

double dxfReader::MillimetresPerUnit(int units)
{
    // The drawing units of the header, in their order there; 0 is unitless.
    static constexpr double mm[] = {0,        25.4,    304.8,   1609344.0, 1.0,    10.0,    1000.0,
                                    1e6,      25.4e-6, 0.0254,  914.4,     1e-7,   1e-6,    1e-3,
                                    100.0,    1e4,     1e5,     1e12,      1.495978707e14, 9.4607304725808e18,
                                    3.0856775814913673e19, 1200.0 / 3937.0 * 1000.0};
    return units > 0 && units < static_cast<int>(std::size(mm)) ? mm[units] : 0.0;
}

const wchar_t* dxfReader::UnitName(int units)
{
    static constexpr const wchar_t* names[] = {
        L"",           L"inches",      L"feet",        L"miles",       L"millimetres",       L"centimetres",
        L"metres",     L"kilometres",  L"microinches", L"mils",        L"yards",             L"angstroms",
        L"nanometres", L"micrometres", L"decimetres",  L"decametres",  L"hectometres",       L"gigametres",
        L"astronomical units",         L"light years", L"parsecs",     L"US survey feet"};
    return units > 0 && units < static_cast<int>(std::size(names)) ? names[units] : L"";
}

bool dxfReader::IsDwg(std::string_view bytes)
{
    if (bytes.size() < 6 || bytes[0] != 'A' || bytes[1] != 'C') return false;
    for (std::size_t i = 2; i < 6; ++i)
        if (bytes[i] < '0' || bytes[i] > '9') return false;
    return true;
}

bool dxfReader::ReadBuffer(std::string_view bytes, dxfGeometrySink& sink, const dxfReadOptions& options)
{
    m_reason.clear();
    m_audit.clear();
    m_primitives = 0;
    m_cancelled = false;
    m_final = false;
    m_units = 0;
    m_unitScale = 1.0;
    m_found.clear();
    m_leftOut.clear();
    if (IsDwg(bytes)) {
        m_reason = L"DWG drawings cannot be read; save the drawing as DXF and import that.";
        m_final = true;
        return false;
    }
    std::string screened;
    if (auto refused = dxfScreenLongLines(bytes, options.recover, screened, m_audit)) {
        m_reason = *refused;
        return false;
    }
    try {
        dxfRead::Scanner scanner(bytes, options.recover, m_audit);
        dxfRead::GroupList groups = scanner.Run();
        dxfRead::Collector drawing;
        drawing.model.reserve(scanner.ObjectCount());
        // The entities' fresh pages are made ready beside the parse, a little ahead of it.
        std::optional<PagesAhead> modelPages(std::in_place, drawing.model.data(),
                                             drawing.model.capacity() * sizeof(dxfRead::Entity));
        drawing.modelPages = &*modelPages;
        dxfRead::GroupParser parser(groups, scanner.HasNul(), drawing);
        // The parse is the first half of the read, measured by how far into the groups it is.
        if (options.progress) drawing.onEntity = [&] { dxfRead::Progress(options, 0.5 * parser.Done()); };
        parser.Run();
        drawing.Finish();
        drawing.modelPages = nullptr;
        modelPages.reset();
        // The groups are spent: their pages go back before the objects are made, which keeps the
        // read's peak lower and lets the objects have those pages again.
        dxfRead::GroupList().swap(groups);
        m_units = drawing.units;
        const double unit = MillimetresPerUnit(m_units);
        m_unitScale = unit > 0 ? unit / (options.metric ? 1.0 : 25.4) : 1.0;
        if (std::fabs(m_unitScale - 1.0) < 1e-12) m_unitScale = 1.0;
        for (const auto& [name, colour] : drawing.layers) sink.AddLayer(name, colour);
        dxfRead::Vectoriser vectoriser(drawing, scanner.GetTally(), scanner.GetStyles(), sink, options, m_audit, m_primitives);
        vectoriser.Run(m_unitScale);
        m_found = scanner.GetTally().model;
        m_leftOut = vectoriser.LeftOut();
    } catch (const dxfRead::ReadFault& fault) {
        m_reason = fault.reason;
        m_cancelled = fault.cancelled;
        m_final = fault.final;
        return false;
    } catch (const std::bad_alloc&) {
        m_reason = L"There is not enough memory to read the drawing.";
        return false;
    }
    return true;
}

dxfFileBytes::~dxfFileBytes() { utLarge::Free(m_data, m_capacity); }

void dxfFileBytes::Reserve(std::size_t capacity)
{
    if (capacity <= m_capacity) return;
    char* grown = static_cast<char*>(utLarge::Allocate(capacity));
    if (m_size) std::memcpy(grown, m_data, m_size);
    utLarge::Free(m_data, m_capacity);
    m_data = grown;
    m_capacity = capacity;
}

bool dxfReader::LoadFile(const std::string& path, dxfFileBytes& bytes)
{
    bytes.m_size = 0;
    // Only a regular file has a length to size the buffer from: a folder's "length" asks for more
    // memory than there is, and a device or a pipe may never end.
    std::error_code failed;
    if (!std::filesystem::is_regular_file(path, failed)) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    // Sized from the file's length, then read to its end (it may have grown meanwhile).
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    bool ok = length >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) bytes.Reserve(static_cast<std::size_t>(length) + 1);
    // Read a piece at a time, the buffer's fresh pages made ready beside the reading a little
    // ahead of it.
    constexpr std::size_t kPiece = std::size_t(2) << 20;
    std::optional<PagesAhead> pages;
    while (ok) {
        if (bytes.m_size == bytes.m_capacity) {
            pages.reset();
            bytes.Reserve(bytes.m_capacity * 2);
        }
        if (!pages) pages.emplace(bytes.m_data, bytes.m_capacity);
        const std::size_t piece = std::min(kPiece, bytes.m_capacity - bytes.m_size);
        const std::size_t n = std::fread(bytes.m_data + bytes.m_size, 1, piece, file);
        bytes.m_size += n;
        pages->Note(bytes.m_data + bytes.m_size);
        if (n == 0) ok = !std::ferror(file);
        if (n == 0 || std::feof(file)) break;
    }
    pages.reset();
    std::fclose(file);
    if (!ok) bytes.m_size = 0;
    return ok;
}

bool dxfReader::ReadFile(const std::string& path, dxfGeometrySink& sink, const dxfReadOptions& options)
{
    dxfFileBytes bytes;
    if (!LoadFile(path, bytes)) {
        std::error_code failed;
        const bool other = std::filesystem::exists(path, failed) && !std::filesystem::is_regular_file(path, failed);
        m_reason = other ? L"It is not a regular file (a folder, a device or a pipe)." : L"The file cannot be opened.";
        m_audit.clear();
        return false;
    }
    return ReadBuffer(bytes.View(), sink, options);
}
