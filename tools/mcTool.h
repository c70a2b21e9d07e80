// A cutting tool, or a group marker of the tool list: a named, UUID-identified object with its
// cutting data, a kind number and a half-profile in the (radius, height) plane with the tip at
// (0, 0), from which two lookup tables are built: the height at a radius and the radius at a
// height. Everything that needs the tool's shape asks through these tables.
//
// Every length is held in the tool's own units (millimetres when the cutting data's "ToolInMM" is
// set) and every accessor takes the units the caller wants (true for millimetres), converting with
// 25.4 when they differ. The single-precision values convert in single precision (25.4 rounded to
// float), the double cutting data with 25.4 and 0.03937007874.
//
// The concrete kinds live in their own classes (mcBallNoseTool, mcVBitTool ...). Tool database and
// project files store tools through the archive's object mechanism, so the class names are part of
// those formats.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"
#include "geometry/geSpanProfile.h"
#include "geometry/vdToolProfile.h"
#include "platform/CObject.h"
#include "tools/mcToolData.h"
#include "tools/mcToolType.h"
#include "geometry/utCurveInterpolator.h"
#include "util/utUuid.h"

class cmMeshModel;
class mcToolContactData;
class mcToolpathProgressMonitor;
class vdContour;

// A block of grid cells: columns first to last, rows first to last, all inclusive.
struct mcCellRange {
    int firstColumn = 0;
    int lastColumn = -1;
    int firstRow = 0;
    int lastRow = -1;
};

// The cutting tool is the profile the carving depths of a contour follow.
class mcTool : public CObject, public vdToolProfile {
    DECLARE_SERIAL(mcTool)
public:
    // The answer of the table lookups outside the profile.
    static constexpr float kOutside = 9999999.0f;
    // The stored form this build writes.
    static constexpr int32_t kVersion = 2;

    // An empty tool (the archive's and Clone's starting point): a new UUID, no profile or tables.
    mcTool();
    // Copies the cutting data in its own units; the radius is half its diameter. The kinds build
    // the profile.
    mcTool(int kind, const mcToolData& data);
    ~mcTool() override;
    mcTool(const mcTool&) = delete;
    mcTool& operator=(const mcTool&) = delete;

    void Serialize(CArchive& ar) override;

    // The text that describes the tool's shape; empty for the base and the group markers.
    virtual std::wstring GetDescription() const;
    virtual void NewUuid();
    // A new tool of the same class in the units asked for; null when it cannot be made.
    virtual std::unique_ptr<mcTool> Clone(bool metric) const;
    // A clone grown by offset (in the units asked for) all round; null for a negative offset and
    // for the kinds that cannot grow.
    virtual std::unique_ptr<mcTool> CreateOffsetTool(double offset, bool metric) const;
    // The table lookups, except that beyond the profile the tool counts as a cylinder of its full
    // radius and height: never kOutside.
    float GetProfileHeight(float radius, bool metric) const override;
    virtual float GetProfileRadius(float height, bool metric) const;
    // The radius of the flat part of the tip (0 for tools without one).
    float GetFlatRadius(bool metric) const override;
    // The tool kinds name themselves after their description.
    virtual void SetDefaultName();
    // Stored as 8-bit Windows-1252 text; characters that code page lacks become "?" and the answer
    // is false so that the caller can warn. An empty text is ignored.
    virtual bool SetName(const std::wstring& name);
    virtual void SetNotes(const std::wstring& notes);
    virtual void SetGroupPath(const std::wstring& path);
    virtual bool HasFlatBottom() const;
    // The depth at which a pointed tool cuts its full width; 0 for the others.
    virtual float GetFullWidthDepth(bool metric) const;
    // Degrees; 0 for tools without one.
    virtual double GetIncludedAngle() const;
    virtual std::wstring GetName() const;
    // The clearance stepover, or the stepover when that is 0 or less.
    virtual float GetClearStepover(bool metric) const;
    // The same class with the same size, number and shape values.
    virtual bool IsSameTool(const CObject* other) const;
    // Same units, stepdowns and stepovers within 0.001.
    virtual bool IsSameStepping(const mcTool* other) const;
    // Same rate units, feed and plunge rates and spindle speeds within 0.001.
    virtual bool IsSameFeedsAndSpeeds(const mcTool* other) const;
    // The passes a depth takes at a stepdown: the depth divided by the stepdown, truncated; 1 for
    // a stepdown of 0 or less. The V-bit answers differently (see mcVBitTool).
    virtual int GetNumberOfPasses(double stepdown, double depth) const;
    // The depth of pass index: (index + 1) x stepdown.
    virtual float GetPassDepth(int index, double stepdown) const;
    // Lowers every cell of the range whose centre lies within limitSquared of the tip to the
    // tool's surface where that is below the cell; tells the grid when it changed any. The base
    // follows the height table; the kinds with a closed form use it. The tool's own units.
    virtual bool CutHeightGrid(const gePoint3& tip, const mcCellRange& range, float limitSquared,
                               cmMeshModel& grid) const;
    // The highest tip height (from startHeight; cmMeshModel::NoHeight for none) at which the tool's
    // profile stays above every cell of the range within limitSquared; NoHeight when no cell has a
    // height. The tool's own units.
    virtual float GetTouchHeight(const gePoint3& point, float startHeight, const mcCellRange& range,
                                 float limitSquared, const cmMeshModel& grid) const;
    // Kept for the stored class layout; false for every kind.
    virtual bool ReservedQuery() const;

    // Contact with a height grid (mcToolContact.cpp). A run of drops or cuts on one grid lies
    // between PrepareMeshProbe and ReleaseMeshProbe. Lengths are in the units asked for (true =
    // millimetres), which should be the tool's own: the shapes of the kinds work in those.
    // False, with nothing prepared, when the grid has no height at all.
    bool PrepareMeshProbe(cmMeshModel* model, mcToolpathProgressMonitor* monitor, bool metric, float offGridHeight);
    // Forgets the grid and the footprint; the monitor redraws what is pending and is forgotten.
    bool ReleaseMeshProbe();
    // The Z at which the tool tip touches the grid at the point's X and Y; NoHeight off the grid or
    // over no height unless clamp is set.
    float DropOntoMesh(const gePoint3& point, bool clamp, const cmMeshModel& model) const;
    // Cuts the tool along a to b into the grid; the radius of the last cut, 0 when nothing changed.
    float DropSegmentOntoMesh(const gePoint3& a, const gePoint3& b, bool cutStart, float topZ, bool metric,
                              cmMeshModel& model);
    // Cuts at one position; the radius used, 0 when the point lies above the top.
    float CutAtPoint(const gePoint3& point, float topZ, bool metric, cmMeshModel& model);
    // Cuts at points about a step apart from a to b (a itself only when asked and below the top).
    float CutAlongSegment(const gePoint3& a, const gePoint3& b, bool cutStart, float topZ, bool metric,
                          cmMeshModel& model, double length);
    // The square of cells within radiusCells of the cell, clipped to the grid; false when none is left.
    static bool GetCellRange(int column, int row, int radiusCells, const cmMeshModel& model, mcCellRange& range);
    // The estimate for a tool about one cell across: the grid at the point and at four points on
    // the tool's radius around it.
    float GetTouchHeightFourPoints(const gePoint3& point, bool clamp, const cmMeshModel& model) const;
    const mcToolContactData& GetContactData() const { return *m_contact; }

    // A string id used as a format of text arguments ("%ls" each), as the descriptions and the
    // tool database messages are built. The empty text when the string is missing or its
    // conversions differ.
    static std::wstring FormatText(unsigned id, std::initializer_list<std::wstring> args);

    int GetKind() const { return m_kind; }
    // Whether the kind is one this object's class stands for. The tool list takes a group kind
    // to mean a group marker object, so a read tool whose kind and class differ is never used.
    bool KindFitsClass() const;
    const UUID& GetUuid() const { return m_uuid; }
    // An edit applied in the tool database keeps the entry's UUID.
    void SetUuid(const UUID& id) { m_uuid = id; }
    bool IsMetric() const { return m_data.IsInMM(); }
    const mcToolData& GetToolData() const { return m_data; }
    mcToolData& GetToolData() { return m_data; }

    float GetRadius(bool metric) const;
    float GetHeight(bool metric) const;
    float GetStepdown(bool metric) const;
    float GetStepover(bool metric) const;
    // Table lookups; kOutside beyond the tool's radius or above its profiled height, and for a tool
    // without tables.
    float GetHeightAtRadius(float radius, bool metric) const;
    float GetRadiusAtHeight(float height, bool metric) const;
    // Exactly equal diameters, the same units and the same tool number.
    bool IsSameSizeAndNumber(const mcTool* other) const;
    bool IsLocked() const { return m_data.IsLocked(); }
    void SetLocked(bool locked) { m_data.SetLocked(locked); }

    // Makes this tool a copy of other (its UUID included) in the units asked for. False when other
    // is a tool without tables; a group marker copies without them.
    bool CopyFrom(const mcTool& other, bool metric);

    // Installs the half-profile (x the radius, y the height above the tip, in the tool's units) and
    // builds both tables, the radius, the height and the outlines. A profile with Beziers is
    // replaced by its flattening. False, and no tables, when the profile cannot be sampled.
    bool SetProfile(std::unique_ptr<geSpanProfile> profile);
    bool SetProfile(const geSpanProfile& profile) { return SetProfile(profile.Clone()); }
    bool HasTables() const { return m_heightTable && m_radiusTable; }
    // Whether the program can model the tool's shape: one too large for the tables its shape is
    // sampled into has none, and a toolpath would lose it on the way to the G-code. Group markers
    // have no shape to model. The tool database refuses such a tool at Apply, the machining forms
    // at Calculate (FormChecks), the job runner at the tool's line.
    bool CanBeModelled() const;
    // What says that it cannot (string kTooLargeToModelId): its name, diameter and units.
    std::wstring TooLargeToModelText() const;
    static constexpr unsigned kTooLargeToModelId = 977;
    const geSpanProfile* GetProfile() const { return m_profile.get(); }

    // One of the three cached 3D outlines, in the units asked for: with cycle set they follow each
    // other on successive calls, else the first. Empty for a tool without a profile. The answer
    // stays valid until the next call.
    const std::vector<gePoint3>& GetOutline(bool metric, bool cycle) const;

protected:
    // 25.4 rounded to single precision: the single-precision fields convert with it.
    static constexpr float kMmPerInchF = 25.4f;
    static constexpr double kDegree = 3.14159265358979323846 / 180.0;
    // The bulge of a quarter circle: tan(22.5 degrees).
    static constexpr double kQuarterBulge = 0.41421356237309515;
    // Height gained per unit of radius on a cone of that included angle: tan(90 - angle / 2).
    static float SlopeOf(double includedAngle);

    // A single-precision length in the tool's units, in the units asked for, and back.
    float ToUnits(float value, bool metric) const;
    float FromUnits(float value, bool metric) const;
    double ToUnits(double value, bool metric) const;

    // The kind's profile from its parameters; false when it cannot be installed.
    virtual bool BuildProfile();
    // Grows the kind's own length fields by offset (see CreateOffsetTool).
    virtual void GrowFields(double offset);
    // The clone grown by offset, its profile rebuilt; used by the kinds that can grow.
    std::unique_ptr<mcTool> GrowClone(double offset, bool metric) const;
    // The kinds' profiles: a polyline, or a contour of lines and arcs.
    bool InstallPolyline(const std::vector<gePoint2>& points);
    bool InstallContour(const vdContour& contour);
    // The tolerance of the kinds' contours in the tool's units.
    double ContourTolerance() const;
    // Reads the kind's own version; throws "<className>::Serialize - wrong version" unless it is
    // one the kind reads.
    static int32_t ReadKindVersion(CArchive& ar, int32_t newest, bool onlyNewest, const wchar_t* className);

    std::wstring LengthText(double value) const;
    static std::wstring AngleText(double degrees);
    static std::wstring TipText(double value);
    std::wstring UnitsLabel() const;
    double Diameter() const { return 2.0 * static_cast<double>(m_radius); }

    // Marks the outlines for making from the current profile, units and radius (on first request).
    void BuildOutlines();

private:
    void MakeOutlines() const;

    // Flattening tolerances of the outlines and of Bezier profiles.
    static constexpr double kFlattenMm = 0.001;
    static constexpr double kFlattenInch = 0.0000393700787;
    // Unit labels of the descriptions.
    static constexpr unsigned kMillimetresLabelId = 125;
    static constexpr unsigned kInchesLabelId = 126;
    // Steppings and feeds within this count as the same.
    static constexpr double kSameTolerance = 0.001;

protected:

    UUID m_uuid{};
    int m_kind = mcToolBallNose;
    float m_radius = 0.0f;
    float m_height = 0.0f;
    mcToolData m_data;
    std::unique_ptr<mcToolContactData> m_contact;
    std::unique_ptr<utCurveInterpolator> m_heightTable;
    std::unique_ptr<utCurveInterpolator> m_radiusTable;
    std::unique_ptr<geSpanProfile> m_profile;
};
