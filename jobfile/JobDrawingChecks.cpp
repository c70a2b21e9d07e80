/*
 * Answers three questions about a job's drawing: whether the file can be a DXF at all, which units
 * its header names, and whether its vectors stay on the material. DrawingFileProblem looks at the
 * file's type and kind and belongs before ReadDrawingUnits, which gives the path straight to the
 * DXF reader. The two functions that return text use an empty string for nothing to report.
 */
#include "jobfile/JobDrawingChecks.h"

#include "geometry/geBox2.h"
#include "geometry/vdContourGroup.h"
#include "import/reader/dxfJobDrawing.h"
#include "import/reader/dxfLayerContours.h"
#include "import/reader/dxfReader.h"
#include "jobfile/JobFile.h"
#include "util/utFileKind.h"
#include "util/utFilePaths.h"
#include "util/utNumberFormat.h"
#include "util/utStringConv.h"

namespace jobfile {
namespace fs = std::filesystem;

std::string DrawingFileProblem(const fs::path& path)
{
    std::error_code failed;
    // The error_code overload does not throw: a missing file gives not_found, other failures give
    // the type none with failed set, which ends below as "cannot be read".
    const fs::file_status status = fs::status(path, failed);
    if (status.type() == fs::file_type::not_found)
        return "does not exist";
    if (status.type() == fs::file_type::directory)
        return "is a folder, not a DXF drawing";
    if (status.type() != fs::file_type::regular)
        return failed ? "cannot be read" : "is not a regular file (a device, a pipe or a socket), not a DXF drawing";
    const utFileKind kind = utSniffFileKind(utWidePath(path));
    if (kind == utFileKind::Missing)
        return "cannot be read";
    if (kind == utFileKind::Dxf || kind == utFileKind::Text)
        return {};  // a text that is no DXF is left to the reader, which says where it goes wrong
    return "is " + utWideToUtf8(utDescribeFileKind(utWidePath(path))) + ", not a DXF drawing";
}

DrawingUnits ReadDrawingUnits(const fs::path& path)
{
    dxfReadOptions options;
    options.metric = true;
    // The reader needs somewhere to put the shapes; only the header's units are used afterwards.
    dxfLayerContours layers(true);
    dxfReader reader;
    if (!reader.ReadFile(path.string(), layers, options))
        return DrawingUnits::None;
    switch (reader.GetDrawingUnits()) {
    case 1:
    case 2:
    case 3:
    case 8:
    case 9:
    case 10:
    case 21:  // inches, feet, miles, microinches, mils, yards, US survey feet
        return DrawingUnits::Inches;
    case 4:
    case 5:
    case 6:
    case 7:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:  // millimetres to hectometres
        return DrawingUnits::Millimetres;
    default: return DrawingUnits::None;
    }
}

std::string DrawingOutsideMaterialNotice(const Job& job, const dxfJobDrawing& drawing)
{
    geBox2 box;
    if (const std::unique_ptr<vdContourGroup> all = drawing.Contours(std::wstring())) {
        // Side by side: a big drawing's curves are flattened to find their extents.
        all->CacheMeasures();
        all->AddExtentsTo(box);
    }
    // A drawing without vectors has no extents, so there is nothing to compare.
    if (box.IsEmpty())
        return {};
    // Only X and Y are compared. On a metric block ending at X 300, a drawing reaching 300.0005
    // passes and one reaching 300.002 gets the notice.
    const geBox3& block = job.material.GetBox();
    // Within the read-outs' rounding of the material.
    const double slack = job.metric ? 0.001 : 0.0001;
    if (box.minX >= block.minX - slack && box.minY >= block.minY - slack && box.maxX <= block.maxX + slack &&
        box.maxY <= block.maxY + slack)
        return {};
    const auto n = [](double v) { return utReadableNumber(v); };
    return "the drawing reaches X " + n(box.minX) + " to " + n(box.maxX) + ", Y " + n(box.minY) + " to " +
        n(box.maxY) + (job.metric ? " mm" : " inch") + ", outside the material (X " + n(block.minX) + " to " +
        n(block.maxX) + ", Y " + n(block.minY) + " to " + n(block.maxY) + "): the toolpaths there cut beside the block";
}

}  // namespace jobfile
