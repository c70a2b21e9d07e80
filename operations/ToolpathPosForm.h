// The job position form and the questions on the job material that every toolpath command asks;
// the job position data it edits is document/bcdJobPosition.h.
#pragma once
#include <cstdint>
#include <string>

#include "components/cmModelTree.h"
#include "document/bcdDocumentRef.h"
#include "document/bcdJobPosition.h"
#include "document/bcdJobMaterial.h"
#include "toolpath/mcToolpathPosData.h"
#include "util/controls/utCommandIds.h"

class BramlexCadDoc;
class CArchive;

// The home point as the machining forms show it: "X:%4.2f Y:%4.2f Z:%4.2f".
std::wstring HomePointText(const mcToolpathPosData& data);


// What the position form shows, taken when it opens and again at OK or Cancel.
struct ToolpathPosFormValues {
    bool valid = true;
    bool zZeroOnSurface = true;
    double thickness = 0.0;
    double safeZ = 0.0;  // in the Z origin's frame
    double homeX = 0.0, homeY = 0.0, homeZ = 0.0;
};

// The job position form without its window: where Z zero lies, the material thickness, the safe
// Z gap and the home point. While it is open the job material follows the choice of Z zero and the
// thickness; OK stores the position data in the global and in the settings, Cancel puts the
// material back. The window exchanges the fields below with its controls. It watches the component
// tree with every default reaction. The form works for the job it was opened on: once that job
// has gone (the form outlived it in the toolbox) it changes nothing, as the material, the
// position data and the 3D view then belong to the next job.
class ToolpathPosForm : public cmModelTreeMonitor {
public:
    // The job the form was opened in: its units, position data and toolpaths.
    const bcdJob& GetJob() const { return m_doc.Job(); }
    static constexpr int32_t StreamVersion = bcdJobPosition::StreamVersion;
    static constexpr unsigned IdsHomeBelowSafe = bcdJobPosition::IdsHomeBelowSafe;
    static constexpr unsigned IdsSafeGapNotPositive = bcdJobPosition::IdsSafeGapNotPositive;
    static constexpr unsigned IdsThicknessNotPositive = 160;
    static constexpr int CommandId = cmd::JobPosition;
    enum ZZero { ZZeroSurface = 0, ZZeroTable = 1 };

    // The "ToolpathPosData" stream: version 1, a 32-bit 0 and a double 0.0 (read and ignored),
    // then the global position data. Reading replaces the global's values; any other version
    // throws and leaves them as they were.
    static void Serialize(CArchive& ar);
    // The same for a position data of the caller (a project read into fresh objects).
    static void Serialize(CArchive& ar, mcToolpathPosData& data);

    // Takes the job's Z zero, thickness and the global position data (in the job's units), and
    // the opening snapshot; doc is the open job the form works for.
    explicit ToolpathPosForm(BramlexCadDoc& doc);
    ~ToolpathPosForm();
    ToolpathPosForm(const ToolpathPosForm&) = delete;
    ToolpathPosForm& operator=(const ToolpathPosForm&) = delete;

    // The command posted again after OK (a toolpath command opened without a material), 0 none.
    void SetPendingCommand(int command) { m_pendingCommand = command; }
    int GetPendingCommand() const { return m_pendingCommand; }

    // Live changes of the job material.
    void SetZZeroChoice(int choice);
    // A value not above 0 is ignored; true when the material took it. Nothing changes once the
    // form's job has gone.
    bool OnThicknessChanged(double value);
    // As above, and only when it differs from the material's by more than 0.001.
    bool OnThicknessFocusLost(double value);

    ToolpathPosFormValues GetValues() const;
    const ToolpathPosFormValues& GetOpeningValues() const { return m_opening; }

    // True when the form may close (the pending command is then to be posted); false keeps it
    // open after a message. Positions changed tells the toolpaths to check themselves. A form
    // whose job has gone stores nothing and closes with no pending command; its Cancel puts
    // nothing back.
    bool Ok();
    void Cancel();
    bool PositionsChangedAtOk() const { return m_positionsChanged; }

    // While the form is open the job's material and the origin marker show in the 3D view: each
    // that is off is switched on as the form opens, and off again as it closes (OK or Cancel).
    void ShowMaterialAndOrigin();
    void RestoreMaterialAndOrigin();

    // The form's fields, job units.
    int m_zZeroChoice = ZZeroSurface;
    double m_thickness = 0.0;
    mcToolpathPosData m_posData;  // the form's own copy

    // The job the form was opened on while it is still the open one; none once it has gone.
    BramlexCadDoc* GetDocument() const { return m_doc.Get(); }

private:
    void ApplyMaterialToJob() const;
    void ResetSimulation() const;

    bcdDocumentRef m_doc;
    ToolpathPosFormValues m_opening;
    int m_pendingCommand = 0;
    bool m_positionsChanged = false;
    // The display states found at opening; restored only once they were taken.
    bool m_displayTaken = false;
    bool m_materialWasShown = true;
    bool m_originWasShown = true;
};
