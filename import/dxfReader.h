// Reads a DXF drawing (a file or bytes in memory) and breaks its model space into the primitives of
// dxfGeometrySink: layers in table order, then every entity with block references expanded.
// A plain read refuses a damaged drawing as a whole; a recover read drops what fails its checks and
// records each loss as an audit report.
#pragma once

#include "import/dxfAuditReport.h"
#include "import/dxfGeometrySink.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct dxfReadOptions {
    bool recover = false;
    // Largest distance of a chord from the curve it stands for (ellipses, splines, scaled arcs).
    double deviation = 0.001;
    // More primitives than this and the drawing is refused.
    std::size_t maxPrimitives = 10'000'000;
    // Called for every entity read and again for every entity turned into geometry, with the share
    // of the whole read done so far (0 to 100); answering false cancels the read, which then fails
    // with WasCancelled() set.
    std::function<bool(int percent)> progress;
};

class dxfReader {
public:
    static constexpr int MaxNesting = 32;

    // True when the bytes start with a DWG version tag ("AC1015" and the like).
    static bool IsDwg(std::string_view bytes);

    // False with GetReason() set when the drawing cannot be read; the sink may then have received
    // part of it and is to be thrown away.
    bool ReadBuffer(std::string_view bytes, dxfGeometrySink& sink, const dxfReadOptions& options);
    bool ReadFile(const std::string& path, dxfGeometrySink& sink, const dxfReadOptions& options);

    const std::wstring& GetReason() const { return m_reason; }
    // Whether the last read failed because the progress callback cancelled it.
    bool WasCancelled() const { return m_cancelled; }
    const std::vector<dxfAuditReport>& GetAuditReports() const { return m_audit; }
    std::size_t GetPrimitiveCount() const { return m_primitives; }

    // The RGB of an AutoCAD colour index (1 to 255) as red + 256 green + 65536 blue.
    static uint32_t AciToRgb(int index);

private:
    std::wstring m_reason;
    std::vector<dxfAuditReport> m_audit;
    std::size_t m_primitives = 0;
    bool m_cancelled = false;
};
