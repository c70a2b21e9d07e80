// The base of the interactive tools: every mouse and key event of the drawing view goes to the
// document's current tool. It holds the tool's name (the key it is activated by), the roles of the
// job it works through, the snapping switch, the coordinate tip beside the cursor, the last snapped point and
// the mouse capture.
#pragma once
#include <string>

#include "drawing/vcCadView.h"
#include "drawing/vcToolRoles.h"
#include "geometry/gePoint2.h"
#include "platform/CObject.h"

class vcCadLayerManager;

class vcCadTool : public CObject {
    DECLARE_DYNAMIC(vcCadTool)
public:
    vcCadTool(const std::wstring& name, const vcToolRoles& roles);
    ~vcCadTool() override;
    vcCadTool(const vcCadTool&) = delete;
    vcCadTool& operator=(const vcCadTool&) = delete;

    // Tools are never stored.
    void Serialize(CArchive&) override {}

    const std::wstring& GetName() const { return m_name; }
    // The roles of the job it works through, each null without a job: a caller includes the role
    // it uses, not the whole job.
    const vcToolRoles& GetRoles() const { return m_roles; }
    vcViewHost* GetViewHost() const { return m_roles.view; }
    vcUndoHost* GetUndoHost() const { return m_roles.undo; }
    vcToolHost* GetToolHost() const { return m_roles.tools; }
    vcGuideHost* GetGuideHost() const { return m_roles.guides; }
    vcDrawingEdits* GetEdits() const { return m_roles.edits; }
    vcComponentHost* GetComponentHost() const { return m_roles.components; }
    vcToolpathPreviewHost* GetPreviewHost() const { return m_roles.previews; }
    // False for a null or empty name; else the names compared without regard to case.
    bool IsNamed(const wchar_t* name) const;
    bool IsNamed(const std::wstring& name) const { return IsNamed(name.c_str()); }

    bool IsSnappingEnabled() const { return m_snapping; }
    void EnableSnapping(bool on) { m_snapping = on; }
    bool IsMouseCaptured() const { return m_captured; }
    bool HasCoordinateTip() const { return m_tip.id != 0; }
    const vcPixelRect& GetTipRect() const { return m_tip.rect; }
    gePoint2 lastSnapped;

    vcCadLayerManager* GetLayerManager() const;

    virtual bool Activate(vcCadView* view);
    virtual void Deactivate(vcCadView* view);
    virtual void Draw(vcCadView* view, bool before);
    virtual void OnUndoRedo(bool undo);
    virtual void OnLButtonDown(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point);
    virtual void OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point);
    virtual void OnRButtonDown(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point);
    virtual void OnRButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point);
    virtual void OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point);
    virtual void OnKeyDown(vcCadView* view, int key, int repeat, unsigned keyFlags, vcPixel cursorPixel,
                           gePoint2 cursorPoint);
    // Whether the key with these modifiers (MK_SHIFT, MK_CONTROL) is the tool's: its row in the
    // tools' key table (vcToolKeys.h). The view hands the tool no other key.
    virtual bool TakesKey(int key, unsigned modifiers) const;
    virtual void OnLButtonDblClk(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point);
    // Another window took the mouse while this tool held it: whatever the tool was dragging ends as
    // a left-button release at the last known point would end it, and the lost capture is not
    // released a second time.
    virtual void OnCaptureLost(vcCadView* view, vcPixel pixel, gePoint2 point);
    // The cursor the tool shows over the view now: a cursor id of the language bundle or of the
    // desktop's stock cursors; 0 for the plain arrow.
    virtual int GetShownCursor() const { return 0; }
    virtual void ShowCoordinateTip(vcCadView* view, const vcPixel& pixel, const gePoint2& point);
    virtual void HideCoordinateTip(vcCadView* view);
    // The snapped point and its cursor id; false (snapped untouched) when nothing snapped.
    virtual bool Snap(vcCadView* view, const gePoint2& raw, gePoint2& snapped, int& cursor,
                      const gePoint2& reference);
    virtual bool SnapToolHorizontal(vcCadView* view, const gePoint2& raw, gePoint2& out);
    virtual bool SnapToolVertical(vcCadView* view, const gePoint2& raw, gePoint2& out);

    void CaptureMouse(vcCadView* view);
    void ReleaseMouse();
    void ShowStatusPosition(const gePoint2& point);
    // The step of an arrow key: one pick distance on the screen, times 5 with shift, else a fifth
    // with ctrl.
    static gePoint2 NudgeVector(int key, const vcCadView* view, bool shift, bool ctrl);

protected:
    // Shows text as the tool's tip beside the cursor (placement as vcCadView::DrawTextLabel's),
    // in place of the one shown.
    void ShowTipText(vcCadView* view, const std::wstring& text, int x, int y, int placement);

    int m_tipOffsetX = 5;
    int m_tipOffsetY = 5;

private:
    std::wstring m_name;
    vcToolRoles m_roles;
    bool m_snapping = false;
    bool m_captured = false;
    bool m_captureLost = false;
    vcCadView* m_captureView = nullptr;
    vcSavedBackground m_tip;
};
