// The tab tool: hand placement of holding tabs while the holding-tab form is shown. Tabs are drawn
// on the selected contours; a click on a selected contour adds a tab there, a click on a tab
// removes it and a drag slides it along its contour. A plain click never changes the selection;
// Shift+click does. Every tab edit is one undo step of the contour object.
#pragma once
#include <functional>

#include "drawing/vcSelectTool.h"

class vCursorHitInfo;
class vcCadContour;
class vcToolpathTab;

class vcToolpathTabTool : public vcSelectTool {
    DECLARE_DYNAMIC(vcToolpathTabTool)
public:
    enum TabCursor : int { cursorElsewhere = 322, cursorOverTab = 323, cursorOverSelected = 324 };
    static constexpr int handleTab = 23;
    // Undo kind of a tab edit.
    static constexpr int KindEditTabs = 4076;
    // Questions offering the conversion to curves: text, envelope distortion.
    static constexpr unsigned IdsTabsOnText = 362;
    static constexpr unsigned IdsTabsOnEnvelope = 871;
    // A release within this many pixels of the press (both ways) is a click.
    static constexpr int clickPixels = 4;

    vcToolpathTabTool(const std::wstring& name, const vcToolRoles& roles);

    bool Activate(vcCadView* view) override;
    // Hides the tabs and cancels the holding-tab form while it is shown.
    void Deactivate(vcCadView* view) override;
    void OnLButtonDown(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    int HitHandle(vcCadView* view, const gePoint2& p, double tolerance, gePoint2& handlePoint) override;
    void SetHandleCursor(vcCadView* view, int kind) override;

    const vcToolpathTab* GetDraggedTab() const { return m_dragTab; }

    // The holding-tab form, while shown, hands the tool how to cancel it; owner tells whose it is,
    // so that only that form takes it away again.
    static void SetFormCanceller(const void* owner, std::function<void()> cancel);
    static void ClearFormCanceller(const void* owner);

private:
    struct TabHit {
        vcCadObject* owner = nullptr;     // the object in the layer (a group for a member)
        vcCadContour* contour = nullptr;  // the contour object hit, when it can take tabs
        gePoint2 point;
        bool envelope = false;
        bool text = false;
    };
    // The selected object under the point.
    bool HitSelection(vcCadView* view, const gePoint2& point, double tolerance, TabHit& hit);
    // One undo step of the object about to change.
    void RecordEdit(vcCadObject* owner);
    void ClearTabDrag();
    void DrawDraggedTab(vcCadView* view);
    bool NearPress(vcPixel pixel) const;

    bool m_onlySelected = true;
    vcToolpathTab* m_dragTab = nullptr;
    vcCadContour* m_dragContour = nullptr;
    vcCadObject* m_dragOwner = nullptr;
    bool m_tabMoved = false;
    bool m_leaving = false;
};
