// The kerning tool: edits one selected text block in the view. A click on a character tightens or
// widens the kerning next to it, on a blank word the word spacing, in the gap above a line the
// line spacing; on a one-line block the seven handles of its arc layout bend, turn, resize and
// move the text. Every edit is one undo batch that replaces the old block by the new one.
#pragma once
#include <memory>

#include "drawing/vcSelectTool.h"

class txtBlock;

class vcTxtKernTool : public vcSelectTool {
    DECLARE_DYNAMIC(vcTxtKernTool)
public:
    // Cursors of the language bundle.
    enum KernCursor : int {
        cursorBendInside = 304,
        cursorBendTop = 305,
        cursorKern = 307,
        cursorKernWiden = 308,
        cursorLines = 309,
        cursorLinesWiden = 310,
        cursorWord = 311,
        cursorWordWiden = 312,
        cursorRadius = 315,
        cursorText = 346,
    };
    static constexpr int KindArc = 380;
    static constexpr int KindKern = 381;
    static constexpr uint32_t highlightColour = vcRGB(255, 0, 255);

    vcTxtKernTool(const std::wstring& name, const vcToolRoles& roles);
    ~vcTxtKernTool() override;

    // A deep copy through the archive's object mechanism (same UUID), or null when that fails.
    static vcCadObject* CopyObject(vcCadObject* object);

    virtual void SetKernCursor(vcCadView* view, bool shift, bool ctrl, int hitKind);
    virtual void SetArcHandleCursor(vcCadView* view, bool shift, bool ctrl, int handleKind);
    // Records a finished arc-handle drag as one undo batch; false when nothing changed.
    bool CommitArcEdit(vcCadView* view);

    bool CanSelect(vcCadObject* object) override;
    bool Activate(vcCadView* view) override;
    void Deactivate(vcCadView* view) override;
    void Draw(vcCadView* view, bool before) override;
    void OnLButtonDown(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnKeyDown(vcCadView* view, int key, int repeat, unsigned keyFlags, vcPixel cursorPixel,
                   gePoint2 cursorPoint) override;

    int GetDraggedHandle() const { return m_handle; }

private:
    txtBlock* SelectedBlock() const;
    // Gives the selected block its arc layout unless it has one or is fitted to a curve.
    void EnsureArcText(txtBlock* block, vcCadView* view);
    void ClearArcDrag();

    int m_handle = 0;
    gePoint2 m_dragStart;
    std::unique_ptr<vcCadObject> m_snapshot;
    bool m_modified = false;
};
