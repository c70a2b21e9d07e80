// Reads a DXF drawing (a file or bytes in memory) and breaks its model space into the primitives of
// dxfGeometrySink: layers in table order, then every entity with block references expanded.
// A plain read refuses a damaged drawing as a whole; a recover read drops what fails its checks and
// records each loss as an audit report.
#pragma once

#include "import/reader/dxfAuditReport.h"
#include "import/reader/dxfGeometrySink.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct dxfReadOptions {
    bool recover = false;
    // The job's units: a drawing whose header names other units is scaled into them; a drawing
    // without units is taken in the job's units.
    bool metric = true;
    // Largest distance of a chord from the curve it stands for (ellipses, splines, scaled arcs), in
    // the job's units.
    double deviation = 0.001;
    // More primitives than this and the drawing is refused.
    std::size_t maxPrimitives = 10'000'000;
    // Called for every entity read and again for every entity turned into geometry, with the share
    // of the whole read done so far (0 to 100); answering false cancels the read, which then fails
    // with WasCancelled() set.
    std::function<bool(int percent)> progress;
};

// The bytes of a whole file.
class dxfFileBytes {
public:
    dxfFileBytes() = default;
    ~dxfFileBytes();
    dxfFileBytes(const dxfFileBytes&) = delete;
    dxfFileBytes& operator=(const dxfFileBytes&) = delete;
    std::string_view View() const { return {m_data, m_size}; }

private:
    friend class dxfReader;
    void Reserve(std::size_t capacity);
    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

class dxfReader {
public:
    static constexpr int MaxNesting = 32;
    // No coordinate of the imported geometry may lie this far from the origin, in the job's units:
    // the job's extents then stay within what its size read-outs can show. An entity that reaches
    // further is refused like a damaged one.
    static constexpr double MaxCoordinate = 500000.0;

    // True when the bytes start with a DWG version tag ("AC1015" and the like).
    static bool IsDwg(std::string_view bytes);

    // False with GetReason() set when the drawing cannot be read; the sink may then have received
    // part of it and is to be thrown away.
    bool ReadBuffer(std::string_view bytes, dxfGeometrySink& sink, const dxfReadOptions& options);
    bool ReadFile(const std::string& path, dxfGeometrySink& sink, const dxfReadOptions& options);
    // The whole file into memory; false when it cannot be opened or read, or is no regular file.
    static bool LoadFile(const std::string& path, dxfFileBytes& bytes);

    const std::wstring& GetReason() const { return m_reason; }
    // Whether the last read failed because the progress callback cancelled it.
    bool WasCancelled() const { return m_cancelled; }
    // Whether the last read failed in a way a lenient read cannot mend (an empty file, a DWG).
    bool IsBeyondRecovery() const { return m_final; }
    const std::vector<dxfAuditReport>& GetAuditReports() const { return m_audit; }
    std::size_t GetPrimitiveCount() const { return m_primitives; }
    // The model space's entities by DXF type ("POLYLINE mesh" apart from other polylines), and what
    // the import left out of what the drawing shows, a block's content once per reference.
    const std::map<std::string, std::size_t>& GetFound() const { return m_found; }
    const std::map<std::string, std::size_t>& GetLeftOut() const { return m_leftOut; }
    // The drawing units the header names ($INSUNITS, 0 for none) and the factor the drawing was
    // scaled by into the job's units (1 when it was not).
    int GetDrawingUnits() const { return m_units; }
    double GetUnitScale() const { return m_unitScale; }

    // Millimetres per drawing unit of an $INSUNITS value; 0 for unitless and unknown values.
    static double MillimetresPerUnit(int units);
    // The plural name of a drawing unit ("inches"); empty for unitless and unknown values.
    static const wchar_t* UnitName(int units);

    // The RGB of an AutoCAD colour index (1 to 255) as red + 256 green + 65536 blue.
    static uint32_t AciToRgb(int index);

private:
    std::wstring m_reason;
    std::vector<dxfAuditReport> m_audit;
    std::size_t m_primitives = 0;
    bool m_cancelled = false;
    bool m_final = false;
    int m_units = 0;
    double m_unitScale = 1.0;
    std::map<std::string, std::size_t> m_found;
    std::map<std::string, std::size_t> m_leftOut;
};
