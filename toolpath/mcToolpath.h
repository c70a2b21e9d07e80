// A stored toolpath: one machining operation's moves as a packed buffer (mcMoveBuffer.h) with
// everything needed to show, simulate, output and rebuild it: identity, name, tool, position
// data, the drawing objects it was made from, the form's parameters, a colour and a simulation
// slot. It is a 3D drawable and a parameter object; every kind of toolpath derives from it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/geBox2.h"
#include "geometry/gePoint3.h"
#include "toolpath/mcMoveBuffer.h"
#include "toolpath/mcMovePoint.h"
#include "toolpath/mcMoveWalkBlocks.h"
#include "toolpath/mcToolpathPosData.h"
#include "util/utParameterObject.h"
#include "toolpath/mcToolpathOutput.h"
#include "util/utUuid.h"
#include "geometry/b3dDrawable.h"

class cmMeshModel;
class geMatrix3;
class mcDicedPanel;
class mcMaterialBlock;
class mcSimulationState;
class mcTool;
class mcToolpathOutput;
class veEntityGroup;
struct mcToolpathDrawCache;

// Lengths along the moves, job units; a cache of the toolpath.
struct mcMoveStatistics {
    int32_t valid = 0;
    double feedLength = 0.0;
    double plungeLength = 0.0;
    double retractLength = 0.0;
    double rapidLength = 0.0;
    double lowestZ = 0.0;
};

// 0.001 in a millimetre job, 0.00003937007874 in an inch job.
double mcGetMoveTolerance();
// Length of a move with the A axis turning about X: chords of half-degree steps on the cylinder.
double mcRotaryMoveLength(const mcMovePoint& from, const mcMovePoint& to);
// A point of the wrap cylinder about the Y axis: (-cos(A + 90) r, axial, r sin(A + 90)), A in degrees.
gePoint3 mcWrappedToCartesian(double axial, double radius, double degrees);

class mcToolpath : public b3dDrawable, public utParameterObject {
    DECLARE_SERIAL(mcToolpath)
public:
    static constexpr uint32_t NoColour = 0x00020100;
    static constexpr int32_t Version = 5;

    mcToolpath();
    // Takes ownership of tool and group (neither is copied); a new UUID.
    mcToolpath(const std::wstring& name, mcTool* tool, const mcToolpathPosData& posData, veEntityGroup* group);
    // The same with a tool held together with other toolpaths (the regions of one pocket): it is
    // not copied in memory, yet every toolpath holding it still stores it whole.
    mcToolpath(const std::wstring& name, std::shared_ptr<mcTool> tool, const mcToolpathPosData& posData,
               veEntityGroup* group);
    ~mcToolpath() override;

    // Version 5; reads 1 to 5. A stored move buffer is checked before it is taken.
    void Serialize(CArchive& ar) override;

    // Drawable (mcToolpathDraw.cpp): the moves in the colours of their kinds, flat or wrapped
    // round the rotary cylinder, only the current tile in a tiled job; then the feed points.
    bool Draw(b3dGraphicsView* view) override;
    // start, when set (no coordinate at the largest double), is where the toolpath starts instead
    // of its home point; in a tiled job it comes back as the last position drawn.
    bool DrawMoves(b3dGraphicsView* view, gePoint3& start);
    // Forgets what the 3D view drew of the moves (its memory is freed).
    void DropDrawCache();
private:
    // The moves walked into the view as they are (flat or wrapped), without the tiling.
    bool DrawPlainMoves(b3dGraphicsView* view, const gePoint3& start);

public:
    // Cross markers on the feed points of every run of feeds closed by a plunge or a retract.
    bool DrawFeedPoints(b3dGraphicsView* view);
    void ComputeBoundingBox() override { ComputeBounds(); }
    virtual void ComputeBounds();
    // The blocks of mcMoveWalkSizes::blockRecords records that walks of the moves done side by
    // side take (mcMoveWalkBlocks.h), each starting at a record that ends a run of feeds or none
    // at all; found once for the moves as they are, as both the bounds and the 3D view walk them.
    // Empty when the walk cannot be split.
    const std::vector<mcMoveWalkBlock>& GetWalkBlocks() const;

    virtual void PrepareForEditing() {}
    virtual bool TransformMoves(const geMatrix3& matrix);
    virtual bool OffsetCuttingDepth(const mcToolpathPosData& posData, double dz);
    // mesh, mode, option and list dialog are handed to the simulation sink.
    virtual bool Simulate(cmMeshModel* mesh, int mode, mcToolpathOutput* sink, mcSimulationState* state, int option,
                          void* listDialog, int level = 0);
    virtual void CollectMoveStatistics(mcMoveStatistics& stats);
    virtual bool IsEmpty() const { return m_moves.empty(); }
    virtual const uint8_t* GetMoveBuffer() const { return m_moves.empty() ? nullptr : m_moves.data(); }
    virtual bool SetStartPosition(const mcMovePoint& point);
    virtual mcMovePoint GetEndPosition() const;
    virtual mcMovePoint GetFirstCutPosition() const;
    // Takes the block over; the statistics and bounds are left as they are, what the 3D view drew
    // of the old moves goes. A block larger than one toolpath holds (mcFitsMoveBuffer) is not
    // taken: the toolpath is left without moves and says so (HasTooManyMoves).
    virtual void SetMoveBuffer(std::vector<uint8_t> buffer);
    // Whether its moves, or a child's, would have passed what one toolpath holds: it was then made
    // without them, and is no toolpath to keep. Never stored: a toolpath read back held its moves.
    virtual bool HasTooManyMoves() const { return m_tooManyMoves; }
    virtual bool OutputMoves(mcToolpathOutput* sink, bool firstToolpath, mcSimulationState* state, int level = 0);
    virtual geBox2 GetCutExtents2D() const;
    virtual void ScaleMoves(double factor);
    virtual void ClampMinimumZ(double level);

    int GetMoveBufferSize() const { return static_cast<int>(m_moves.size()); }
    // The caller may change the moves in place: what was drawn of them is dropped.
    uint8_t* GetMoveBufferForEdit()
    {
        StopDrawingAside();
        ++m_movesRevision;
        return m_moves.empty() ? nullptr : m_moves.data();
    }
    // Counts every change of the moves (a new buffer, an edit in place).
    uint64_t GetMovesRevision() const { return m_movesRevision; }

    // Link writers of the builders: the new offset; current follows the moves written.
    int WriteRetractMove(mcMovePoint& current, mcMoveCursor* buffer, int offset) const;
    int WriteLinkMove(mcMovePoint& current, const mcMovePoint& next, mcMoveCursor* buffer, int offset) const;
    // Repairs moves imported from photo-carving files.
    bool CompactLegacyMoves();

    void Init();
    const UUID& GetUUID() const { return m_uuid; }
    void SetUUID(const UUID& uuid) { m_uuid = uuid; }
    const UUID& GetSourceUUID() const { return m_sourceUuid; }
    void SetSourceUUID(const UUID& uuid) { m_sourceUuid = uuid; }
    bool HasSourceUUID() const { return !utIsNilUuid(m_sourceUuid); }
    bool IsFromSourceGroup(const UUID& uuid) const { return !utIsNilUuid(uuid) && uuid == m_sourceUuid; }

    const std::wstring& GetName() const { return m_name; }
    void SetName(const std::wstring& name);
    mcTool* GetTool() const { return m_tool.get(); }
    bool SetTool(const mcTool* tool);
    const mcToolpathPosData& GetPosData() const { return m_posData; }
    mcToolpathPosData& GetPosData() { return m_posData; }
    // Puts the toolpath (and every child of a composite) on its job's material block: the block
    // its safe, start and cut heights stand on from now on (mcToolpathPosData::SetMaterial).
    virtual void SetMaterial(const mcMaterialBlock* block) { m_posData.SetMaterial(block); }
    veEntityGroup* GetVectorGroup() const { return m_group.get(); }
    void SetVectorGroup(veEntityGroup* group);

    void SetNotes(const std::wstring& text);
    std::wstring GetNotes() const;
    bool IsRotary() const;

    bool UsesOwnColour() const { return m_ownColour != 0; }
    void SetUseOwnColour(bool on) { m_ownColour = on ? 1 : 0; }
    uint32_t GetColour() const { return m_colourWord & 0x00FFFFFFu; }
    void SetColour(uint32_t rgb) { m_colourWord = (m_colourWord & 0xFF000000u) | (rgb & 0x00FFFFFFu); }
    int GetSimulationIndex() const { return static_cast<int>(m_colourWord >> 24); }
    void SetSimulationIndex(int slot) { m_colourWord = (m_colourWord & 0x00FFFFFFu) | (static_cast<uint32_t>(slot & 0xFF) << 24); }
    uint32_t GetColourWord() const { return m_colourWord; }

    const mcMoveStatistics& GetMoveStatistics();
    // The cached estimate unless none is cached or recompute; the estimator comes from the
    // machining time summary (SetTimeEstimator); without one, -1.
    int GetTimeEstimate(bool recompute);
    using TimeEstimator = int (*)(mcToolpath*);
    static void SetTimeEstimator(TimeEstimator estimator);
    // Makes the simulation's sink when Simulate is given none; installed by the simulation.
    using SimulationSinkMaker = std::unique_ptr<mcToolpathOutput> (*)(mcToolpath*, cmMeshModel* mesh, int mode,
                                                                      int option, void* listDialog);
    static void SetSimulationSinkMaker(SimulationSinkMaker maker);

    bool CopyFrom(const mcToolpath* other, bool copyGroup, bool copyParameters, bool mergeParameters, bool copyUuids);

    bool m_drawMoves = true;
    bool m_drawFeedPoints = false;

protected:
    // The simulation's own sink when Simulate is given none (owned), with the current tiling
    // panel in front of it in a tiled job; null when none can be made.
    mcToolpathOutput* MakeSimulationSink(cmMeshModel* mesh, int mode, int option, void* listDialog,
                                         std::unique_ptr<mcToolpathOutput>& owned, mcDicedPanel*& panel);
    // The caches that depend on coordinates.
    void InvalidateCaches();
    // A builder whose count of bytes (in 64 bits) would pass what one toolpath holds: the toolpath
    // is left without moves and says so.
    void RefuseTooManyMoves();
    // Before the moves change or go: a batch of them being made on a worker stops, and its worker
    // has ended.
    void StopDrawingAside() const;

    UUID m_uuid{};
    UUID m_sourceUuid{};
    std::wstring m_name;
    // Shared only between toolpaths made with one tool by one build; never changed through one of them.
    std::shared_ptr<mcTool> m_tool;
    mcToolpathPosData m_posData;
    mcMoveStatistics m_stats;
    std::unique_ptr<veEntityGroup> m_group;
    std::vector<uint8_t> m_moves;
    uint64_t m_movesRevision = 0;
    bool m_tooManyMoves = false;  // never stored
    std::vector<gePoint3> m_scratch;
    struct WalkBlocks {
        const uint8_t* moves = nullptr;
        int size = -1;
        uint64_t revision = 0;
        size_t records = 0;
        std::vector<mcMoveWalkBlock> blocks;
    };
    mutable WalkBlocks m_walkBlocks;
    // What the 3D view drew of the moves last (mcToolpathDraw.cpp); none until drawn.
    std::unique_ptr<mcToolpathDrawCache> m_drawCache;
    int32_t m_timeEstimate = -1;
    int32_t m_ownColour = 0;
    uint32_t m_colourWord = NoColour;
};
