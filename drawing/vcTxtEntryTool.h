// The text entry tool: current while the text form is shown. A click on empty space gives the form
// the anchor of the new text (when the form places text at an anchor), and the form's layout box
// is shown while text is selected.
#pragma once
#include "drawing/vcSelectTool.h"

class vcTxtEntryTool : public vcSelectTool {
    DECLARE_DYNAMIC(vcTxtEntryTool)
public:
    static constexpr int cursorText = 346;
    static constexpr uint32_t layoutBoxColour = vcRGB(200, 200, 200);

    vcTxtEntryTool(const std::wstring& name, const vcToolRoles& roles);

    bool Activate(vcCadView* view) override;
    void Deactivate(vcCadView* view) override;
    void Draw(vcCadView* view, bool before) override;
    void OnLButtonUp(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    void OnMouseMove(vcCadView* view, unsigned flags, vcPixel pixel, gePoint2 point) override;
    // Rotate handles are not offered once a handle kind was found enabled.
    bool HandleEnabled(uint32_t bits) override;

private:
    void ShowTextCursor();
};
