/*
 * Holds the values and texts of the rotary output dialog apart from any window. The angle and the
 * OK state follow from the current diameter, and a replaceable runner decides who shows the
 * dialog.
 */
#include "operations/uiRotaryMcDialog.h"

#include <numbers>

#include "post/mcPostProcessorScanner.h"
#include "util/utNumberFormat.h"
#include "util/utStringTable.h"

namespace {
constexpr unsigned kIdsMillimetres = 125, kIdsInches = 126;

uiRotaryDialogRunner& Runner()
{
    static uiRotaryDialogRunner runner;
    return runner;
}
}  // namespace

uiRotaryMcDialog::uiRotaryMcDialog(bool wrapX, double diameter, double length, bool zOnSurface, bool metric)
    : m_wrapX(wrapX), m_diameter(diameter), m_length(length), m_zOnSurface(zOnSurface), m_metric(metric)
{
}

std::wstring uiRotaryMcDialog::GetTitle() const
{
    return utGetString(m_wrapX ? IdsTitleX : IdsTitleY);
}

std::wstring uiRotaryMcDialog::GetUnitLabel() const
{
    return utGetString(m_metric ? kIdsMillimetres : kIdsInches);
}

std::wstring uiRotaryMcDialog::GetDiameterText() const
{
    return utEditDoubleText(m_diameter, m_metric, -1);
}

// Each picture is lit when its axis is the wrapped one: with wrapping about Y, picture 498 gives
// false == false and so 1, while 497 gives 0.
int uiRotaryMcDialog::GetPictureIndex(int pictureId) const
{
    const bool xPicture = pictureId == IdPictureX;
    return xPicture == m_wrapX ? 1 : 0;
}

void uiRotaryMcDialog::OnDiameterTyped(const std::wstring& text)
{
    m_diameter = utParseEditDouble(text);
}

// Length over circumference, times 360: a length of 157.08 on a diameter of 100 gives about 180
// degrees. Longer material may exceed 360. A diameter of 0 or less answers 0 and avoids the
// division.
double uiRotaryMcDialog::GetAngle() const
{
    return m_diameter > 0.0 ? m_length / (m_diameter * std::numbers::pi) * 360.0 : 0.0;
}

std::wstring uiRotaryMcDialog::GetAngleText() const
{
    if (!IsOkEnabled())
        return {};
    return mcFormatStringId(IdsAngle, {utFormatDouble(GetAngle(), 1, 1, 0)});
}

int uiRunRotaryMcDialog(uiRotaryMcDialog& dialog)
{
    if (Runner())
        return Runner()(dialog);
    return uiShowRotaryMcDialogWindow(dialog);
}

uiRotaryDialogRunner uiSetRotaryDialogRunner(uiRotaryDialogRunner runner)
{
    uiRotaryDialogRunner old = std::move(Runner());
    Runner() = std::move(runner);
    return old;
}
