// The default tool and the base of every tool that selects objects. This is its least form: the
// handle mode and the sticky switch the document sets; selecting by mouse comes with the drawing
// tools.
#pragma once
#include "drawing/vcCadTool.h"
#include "drawing/vcGuideDragger.h"

class vcSelectTool : public vcCadTool {
    DECLARE_DYNAMIC(vcSelectTool)
public:
    vcSelectTool(const std::wstring& name, BramlexCadDoc* document, int handleMode = 0, bool sticky = true);

    int GetHandleMode() const { return m_handleMode; }
    void SetHandleMode(int mode) { m_handleMode = mode; }
    bool IsSticky() const { return m_sticky; }
    void SetSticky(bool sticky) { m_sticky = sticky; }

    // Guide lines: the view starts a new one when the left button goes down in a ruler (a drag
    // already running goes on); moves with the button held drag it, the release places it, a move
    // without the button or a lost capture cancels it.
    vcGuideDragger& GetGuideDragger() { return m_guideDragger; }
    virtual void BeginGuideDrag(vcCadView* view, vcPixel pixel, const gePoint2& point, bool vertical);
    void OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnCaptureLost(vcCadView* view, vcPixel pixel, gePoint2 point) override;

protected:
    // Tools derived from this one that are not built out yet give way to the select tool on Escape.
    void EndOnEscape(int key);

private:
    int m_handleMode;
    bool m_sticky;
    vcGuideDragger m_guideDragger;
};
