/*
 * Works out how far to scale the selection from a typed width and height. RefreshFields measures
 * the selection's box and keeps that size as the base; typing in one field may then write the
 * other in the base's proportions. Apply divides the typed size by the base to get factors about
 * the anchor, then measures again. The linking flag marks writes the form makes itself, so they
 * are not taken for typing. The anchor and the keep-proportions choice live at file scope, so a
 * form opened later starts with the last ones.
 */
#include "forms/SizeForm.h"

#include <cmath>

#include "document/BramlexCadDoc.h"
#include "geometry/geMatrix3.h"
#include "util/utStringTable.h"

namespace {
int g_sizeAnchor = uiTransformForm::AnchorCentre;
bool g_keepProportions = true;
int g_sizeCallbacks = 0;
}  // namespace

SizeForm::SizeForm(BramlexCadDoc& job) : uiTransformForm(job), anchor(g_sizeAnchor), keepProportions(g_keepProportions)
{
    SetFullHeight(true);
    StartFollowing(true);
}

int SizeForm::GetRunAnchor()
{
    return g_sizeAnchor;
}

bool SizeForm::GetRunKeepProportions()
{
    return g_keepProportions;
}

void SizeForm::SaveControls()
{
    ReadControls();
    g_sizeAnchor = anchor;
    g_keepProportions = keepProportions;
}

void SizeForm::Start()
{
    RefreshControls();
    RefreshFields();
}

void SizeForm::SetAnchor(int value)
{
    // Reading comes first, since it may put the anchor the controls show into the member; the
    // given value then wins.
    SaveControls();
    anchor = g_sizeAnchor = value;
}

void SizeForm::SetKeepProportions(bool on)
{
    keepProportions = g_keepProportions = on;
    // A size its field refuses links nothing, whenever the link is asked for.
    if (on && !(m_sizeView && !m_sizeView->NumberProblem().empty()))
        LinkProportions();
}

void SizeForm::RefreshFields()
{
    // Keeps the anchor and the keep-proportions choice, which ShowValues writes back below. With a
    // selection, the width and height read here are replaced by the measured ones.
    SaveControls();
    const geBox2 box = GetSelectionBox();
    if (box.IsEmpty()) {
        fieldsEmpty = true;
        applyEnabled = false;
    } else {
        m_width = width = box.GetWidth();
        m_height = height = box.GetHeight();
        m_linkedFrom = Linked::None;
        fieldsEmpty = false;
        applyEnabled = true;
    }
    ShowValues();
    RefreshControls();
}

void SizeForm::OnWidthChanged(double typed, bool taken)
{
    width = typed;
    // The form itself is writing this field. The value is kept, but answering it would make the
    // two fields link each other in turn.
    if (m_linking)
        return;
    if (!taken) {
        UnlinkRefused(true);
        return;
    }
    // A horizontal line has no height to link. m_widthLast stays as it was, which the fallbacks in
    // Apply allow for.
    if (m_height == 0.0)
        return;
    // Written as not above 0 so that a NaN is caught too. For a selection without width, 0 is its
    // own size, so Apply is left as it is.
    if (!(typed > 0.0)) {
        if (m_width != 0.0) {
            applyEnabled = false;
            RefreshControls();
        }
        return;
    }
    applyEnabled = true;
    m_widthLast = true;
    if (keepProportions)
        LinkProportions();
    RefreshControls();
}

void SizeForm::OnHeightChanged(double typed, bool taken)
{
    height = typed;
    if (m_linking)
        return;
    if (!taken) {
        UnlinkRefused(false);
        return;
    }
    if (m_width == 0.0)
        return;
    if (!(typed > 0.0)) {
        if (m_height != 0.0) {
            applyEnabled = false;
            RefreshControls();
        }
        return;
    }
    applyEnabled = true;
    m_widthLast = false;
    if (keepProportions)
        LinkProportions();
    RefreshControls();
}

void SizeForm::UnlinkRefused(bool widthField)
{
    // The field is read at every key: "10/2" passed through "10", and "99999999999" through
    // "99999", each of which linked the other size. What a refused text linked is taken back, so
    // the other field shows the selection's own size again.
    if (m_linkedFrom == (widthField ? Linked::FromWidth : Linked::FromHeight)) {
        m_linking = true;
        if (widthField) {
            height = m_height;
            if (m_sizeView)
                m_sizeView->ShowLinkedSize(false, height);
        } else {
            width = m_width;
            if (m_sizeView)
                m_sizeView->ShowLinkedSize(true, width);
        }
        m_linking = false;
        m_linkedFrom = Linked::None;
    }
    applyEnabled = false;
    RefreshControls();
}

// The ratio comes from the measured size, not from the last linked one, so rounding does not build
// up from key to key. With a selection of 100 by 50, a width of 40 gives 40 * 50 / 100 = 20. A
// measured side of 0 is never divided by.
void SizeForm::LinkProportions()
{
    m_linking = true;
    if (m_widthLast) {
        if (m_width != 0.0) {
            height = width * m_height / m_width;
            if (m_sizeView)
                m_sizeView->ShowLinkedSize(false, height);
            m_linkedFrom = Linked::FromWidth;
        }
    } else if (m_height != 0.0) {
        width = height * m_width / m_height;
        if (m_sizeView)
            m_sizeView->ShowLinkedSize(true, width);
        m_linkedFrom = Linked::FromHeight;
    }
    m_linking = false;
    applyEnabled = true;
    RefreshControls();
}

bool SizeForm::Apply()
{
    SaveControls();
    if (RefusesTypedNumber())
        return false;
    BramlexCadDoc* doc = GetDoc();
    if (!doc || doc->GetSelectionList().IsEmpty())
        return false;
    const double w = width, h = height;
    if (std::fabs(w - m_width) < MinimumChange && std::fabs(h - m_height) < MinimumChange)
        return false;
    const bool byWidth = w > 0.0 && m_width > 0.0;
    const bool byHeight = h > 0.0 && m_height > 0.0;
    double sx = 1.0, sy = 1.0;
    // Keeping proportions takes one factor for both directions, from the size edited last: 100 by
    // 50 with a width of 40 gives 0.4. m_widthLast can date from an earlier selection, so a line
    // of 100 by 0 falls through to its width even when a height was edited last.
    if (keepProportions) {
        if (m_widthLast && byWidth)
            sx = sy = w / m_width;
        else if (byHeight)
            sx = sy = h / m_height;
        else if (byWidth)
            sx = sy = w / m_width;
        else
            return false;
    } else {
        // A side typed or measured as 0 keeps the factor 1, so no direction is flattened and
        // nothing is divided by 0.
        if (byWidth)
            sx = w / m_width;
        if (byHeight)
            sy = h / m_height;
    }
    const geBox2 box = GetSelectionBox();
    if (box.IsEmpty())
        return false;
    ApplyTransform(*doc, KindSize, geMatrix3::ScalingAbout(uiSelectionAnchorPoint(box, anchor), {sx, sy}));
    // The scaled size becomes the new base, so the next factors are not taken from the old one.
    RefreshFields();
    return true;
}

void SizeForm::SelectionChanged()
{
    // The counter is shared by all size forms. A call the guard does not let in returns before the
    // handles and fields are touched.
    CallbackGuard guard(g_sizeCallbacks);
    if (!guard.Entered())
        return;
    ReselectHandles();
    RefreshControls();
    RefreshFields();
}

void SizeForm::SelectionTransformed()
{
    RefreshControls();
    RefreshFields();
}

// The width is judged before the height, so with both at 0 the width's message is given. The
// result is also empty when Apply is greyed but both sizes read above 0, as can happen after a
// refused text.
std::wstring SizeForm::GetProblem() const
{
    if (applyEnabled || fieldsEmpty || !AreFieldsEnabled())
        return {};
    if (!(width > 0.0))
        return utGetString(IdsWidthNotPositive);
    if (!(height > 0.0))
        return utGetString(IdsHeightNotPositive);
    return {};
}
