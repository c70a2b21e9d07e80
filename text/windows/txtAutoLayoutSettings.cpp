/*
 * Keeps the choices behind a piece of text as named parameters on a drawing object, reads them
 * back, and builds a laid-out block from them. Save writes the version key that HasStoredSettings
 * looks for, and Load refuses an object without it. CreateTextBlock makes the font, lets the block
 * cut the text into lines with it, fits the block to a box or to an anchor and height, and then
 * calls Save on the result, so a later Load can recover the settings and the text.
 */
#include "text/windows/txtAutoLayoutSettings.h"

#include <memory>

#include "text/txtBramlexFont.h"
#include "text/txtBramlexFontInfoList.h"
#include "text/txtConstraints.h"
#include "text/txtTtfFont.h"
#include "text/windows/txtBlock.h"
#include "util/utParameter.h"

namespace {

// About 1 / 25.4, so 50.8 mm gives 2 inches; Load uses 25.4 for the other direction.
constexpr double inchesPerMillimetre = 0.03937007874;

}  // namespace

// The version key alone marks an object as carrying settings, so Save must go on writing it as an
// integer. A null object counts as having none, which lets Load use this one test for both cases.
bool txtAutoLayoutSettings::HasStoredSettings(const vcCadObject* object)
{
    return object && object->HasParameter(L"_txtAL_Version", utParamInt);
}

bool txtAutoLayoutSettings::Save(vcCadObject* object, const std::wstring& text, bool jobMetric) const
{
    if (!object)
        return false;
    object->SetParameterInt(L"_txtAL_Version", 1);
    object->SetParameterBool(L"_txtAL_InMM", jobMetric);
    object->SetParameterBool(L"_txtAL_use_ttf_font", useTrueType);
    object->SetParameterString(L"_txtAL_font_name", fontName);
    object->SetParameterBool(L"_txtAL_bold_font", bold);
    object->SetParameterBool(L"_txtAL_italic_font", italic);
    object->SetParameterInt(L"_txtAL_text_justify", justification);
    object->SetParameterBool(L"_txtAL_auto_layout", autoLayout);
    // The flag is written in both cases, the coordinates only for a box that is set. Coordinates
    // from an earlier save may remain on the object, but Load reads the flag first and passes over
    // them.
    object->SetParameterBool(L"_txtAL_text_box_invalid", textBox.IsEmpty());
    if (!textBox.IsEmpty()) {
        object->SetParameterDouble(L"_txtAL_text_box_blc_x", textBox.minX);
        object->SetParameterDouble(L"_txtAL_text_box_blc_y", textBox.minY);
        object->SetParameterDouble(L"_txtAL_text_box_trc_x", textBox.maxX);
        object->SetParameterDouble(L"_txtAL_text_box_trc_y", textBox.maxY);
    }
    object->SetParameterBool(L"_txtAL_text_anchor_invalid", anchor.IsUnset());
    if (!anchor.IsUnset()) {
        object->SetParameterDouble(L"_txtAL_text_anchor_x", anchor.x);
        object->SetParameterDouble(L"_txtAL_text_anchor_y", anchor.y);
    }
    object->SetParameterInt(L"_txtAL_margin_spacing", marginType);
    object->SetParameterInt(L"_txtAL_vertical_constraint", verticalConstraint);
    object->SetParameterInt(L"_txtAL_horizontal_constraint", horizontalConstraint);
    object->SetParameterDouble(L"_txtAL_width", width);
    object->SetParameterDouble(L"_txtAL_height", height);
    object->SetParameterString(L"_txtAL_Text", text);
    return true;
}

// Each key falls back to the member's present value, so a key the object lacks leaves that setting
// as it was. When false is returned, neither the members nor text have been touched.
bool txtAutoLayoutSettings::Load(vcCadObject* object, std::wstring& text, bool jobMetric)
{
    if (!HasStoredSettings(object))
        return false;
    object->GetParameterInt(L"_txtAL_Version", 999);
    const bool storedMetric = object->GetParameterBool(L"_txtAL_InMM", jobMetric);
    useTrueType = object->GetParameterBool(L"_txtAL_use_ttf_font", useTrueType);
    fontName = object->GetParameterString(L"_txtAL_font_name", fontName);
    bold = object->GetParameterBool(L"_txtAL_bold_font", bold);
    italic = object->GetParameterBool(L"_txtAL_italic_font", italic);
    justification = object->GetParameterInt(L"_txtAL_text_justify", justification);
    autoLayout = object->GetParameterBool(L"_txtAL_auto_layout", autoLayout);
    const bool boxInvalid = object->GetParameterBool(L"_txtAL_text_box_invalid", textBox.IsEmpty());
    // The old corners are kept as fallbacks for missing keys. The box must be reset before
    // AddPoint, which extends a box and would otherwise merge the stored corners with the old
    // ones.
    const geBox2 oldBox = textBox;
    textBox = geBox2();
    if (!boxInvalid) {
        textBox.AddPoint(gePoint2(object->GetParameterDouble(L"_txtAL_text_box_blc_x", oldBox.IsEmpty() ? 0.0 : oldBox.minX),
                                  object->GetParameterDouble(L"_txtAL_text_box_blc_y", oldBox.IsEmpty() ? 0.0 : oldBox.minY)));
        textBox.AddPoint(gePoint2(object->GetParameterDouble(L"_txtAL_text_box_trc_x", oldBox.IsEmpty() ? 0.0 : oldBox.maxX),
                                  object->GetParameterDouble(L"_txtAL_text_box_trc_y", oldBox.IsEmpty() ? 0.0 : oldBox.maxY)));
    }
    const bool anchorInvalid = object->GetParameterBool(L"_txtAL_text_anchor_invalid", anchor.IsUnset());
    if (anchorInvalid) {
        anchor = gePoint2();
    } else {
        const gePoint2 old = anchor.IsUnset() ? gePoint2(0.0, 0.0) : anchor;
        anchor = gePoint2(object->GetParameterDouble(L"_txtAL_text_anchor_x", old.x),
                          object->GetParameterDouble(L"_txtAL_text_anchor_y", old.y));
    }
    marginType = object->GetParameterInt(L"_txtAL_margin_spacing", marginType);
    verticalConstraint = object->GetParameterInt(L"_txtAL_vertical_constraint", verticalConstraint);
    horizontalConstraint = object->GetParameterInt(L"_txtAL_horizontal_constraint", horizontalConstraint);
    width = object->GetParameterDouble(L"_txtAL_width", width);
    height = object->GetParameterDouble(L"_txtAL_height", height);
    text = object->GetParameterString(L"_txtAL_Text", text);
    if (storedMetric != jobMetric) {
        // Stored millimetres in an inch job turn a height of 25.4 into 1; stored inches in a
        // millimetre job turn 2 into 50.8. A 0, which CreateTextBlock reads as not given, stays 0.
        const double k = storedMetric ? inchesPerMillimetre : 25.4;
        width *= k;
        height *= k;
    }
    return true;
}

// The unique pointers free the font and the half-made block on every failing return. On success
// the caller owns the block.
txtBlock* txtAutoLayoutSettings::CreateTextBlock(const std::wstring& text, bool jobMetric, Failure* why) const
{
    const auto fail = [why](Failure cause) -> txtBlock* {
        if (why)
            *why = cause;
        return nullptr;
    };
    if (why)
        *why = Failure::none;
    if (text.empty())
        return fail(Failure::noText);
    if (fontName.empty())
        return fail(Failure::noFont);
    std::unique_ptr<txtFont> font;
    if (useTrueType)
        font = std::make_unique<txtTtfFont>(txtLogFont::Make(fontName, bold, italic), 10.0);
    else
        font.reset(txtBramlexFontInfoList::Installed().CreateFont(fontName, 10.0));
    if (!font || font->IsInvalid())
        return fail(Failure::fontNotLoaded);
    const bool vertical = font->IsVertical();
    const gePoint2 direction = vertical ? gePoint2(0.0, -1.0) : gePoint2(1.0, 0.0);
    auto block = std::make_unique<txtBlock>(text, font.get(), 0.0, 0.0, direction, vertical);
    // The font is needed only while the characters are made; the layout below works on the
    // finished lines and must not reach for it.
    font.reset();
    if (!block->GetBaseline())
        return fail(Failure::noGlyphs);
    if (autoLayout) {
        // A given width or height overrides that side of the text box, but the box is still
        // required because its centre places the result. A box from (0, 0) to (100, 40) with width
        // 60 and height 0 gives (20, 0) to (80, 40).
        double w = width > 0.0 ? width : textBox.GetWidth();
        double h = height > 0.0 ? height : textBox.GetHeight();
        if (textBox.IsEmpty() || !(textBox.GetWidth() > 0.0) || !(textBox.GetHeight() > 0.0))
            return fail(Failure::noBox);
        const gePoint2 c = textBox.GetCentre();
        geBox2 box;
        box.AddPoint(c - gePoint2(w / 2.0, h / 2.0));
        box.AddPoint(c + gePoint2(w / 2.0, h / 2.0));
        block->LayoutInBox(box, txtConstraints(marginType, verticalConstraint, horizontalConstraint, justification));
    } else if (height > 0.0 && !anchor.IsUnset()) {
        block->LayoutAtAnchor(height, anchor, justification);
    } else {
        return fail(Failure::noHeightOrAnchor);
    }
    Save(block.get(), text, jobMetric);
    return block.release();
}
