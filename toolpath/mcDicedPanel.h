// One tile of the job: a move sink placed in front of another sink that clips the moves to its
// clip box (the panel grown by its borders), retracting at the box edge and re-entering with a
// rapid at safe Z and a plunge, and, when shifting, moves the panel's corner to the origin.
#pragma once
#include <string>

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"
#include "toolpath/mcToolpathInfo.h"
#include "toolpath/mcToolpathOutput.h"
#include "toolpath/mcDicedBorders.h"

class mcDicedPanel : public mcToolpathOutput {
    DECLARE_SERIAL(mcDicedPanel)
public:
    enum State { Nothing = 0, Retracted = 1, Down = 2, Outside = 3 };

    mcDicedPanel();
    mcDicedPanel(const std::wstring& name, const geBox2& box, const mcDicedBorders* borders);

    // Modes: 0 preview and 2 simulation (unshifted), 4 machine-file output (shifted); -1 with
    // no sink detaches.
    void SetOutput(int mode, mcToolpathOutput* sink);
    void ResetCounts(bool countOnly);
    bool HasMoves() const { return m_feeds > 0 || m_plunges > 0; }

    bool SupportsFeature(int feature) const override;
    bool BeginOutput(mcToolpathInfo* header, bool firstToolpath, utParameterList* list) override;
    bool BeginToolpath(mcToolpathInfo* header) override;
    bool OutputMove(const mcOutputMove& move, bool first) override;
    bool EndOutput() override;

    // Version 1: name, panel box, borders, shift, clip box.
    void Serialize(CArchive& ar) override;

    const std::wstring& GetName() const { return m_name; }
    const geBox2& GetPanelBox() const { return m_box; }
    const geBox2& GetClipBox() const { return m_clip; }
    const gePoint2& GetShift() const { return m_shift; }
    const mcDicedBorders& GetBorders() const { return m_borders; }
    int GetOutputMode() const { return m_mode; }
    int GetState() const { return m_state; }
    int GetFeedCount() const { return m_feeds; }
    int GetPlungeCount() const { return m_plunges; }
    int GetRetractCount() const { return m_retracts; }
    int GetRapidCount() const { return m_rapids; }

private:
    struct Clip {
        bool inside = false, outside = false, enters = false, leaves = false;
        double entry[3] = {0, 0, 0}, exit[3] = {0, 0, 0};
    };

    void Compute();
    void ResetRun(mcToolpathInfo* header);
    double SafeZ() const { return m_info.position.GetSafeZ(); }
    bool Emit(const mcOutputMove& move);
    bool EmitAt(int kind, double x, double y, double z);
    bool RetractToSafe(const mcOutputMove& reference);
    bool PlungeTo(double x, double y, double z);
    // The first move inside: the tool comes from the home point, retracted to safe Z.
    bool StartFromHome();
    Clip ClipMove(const mcOutputMove& move) const;
    bool EnterOrLeave(const mcOutputMove& move, const Clip& clip);
    bool Process(const mcOutputMove& move);

    std::wstring m_name;
    geBox2 m_box;
    mcDicedBorders m_borders;
    gePoint2 m_shift;
    geBox2 m_clip;
    int m_mode = -1;
    mcToolpathOutput* m_sink = nullptr;
    bool m_shiftOn = true;
    bool m_countOnly = false;
    int m_feeds = 0, m_plunges = 0, m_retracts = 0, m_rapids = 0;
    int m_moveCount = 0;
    bool m_hasPrevious = false;
    mcOutputMove m_previous;
    mcOutputMove m_last;
    int m_state = Nothing;
    mcToolpathInfo m_info;
};
