/*
 * Keeps the tab settings while the tab form is open and applies them to the selection of the
 * document. Open loads the settings and shows the tabs, SetFields takes the user's input, and
 * AddTabs stores and places it. A form opened from a profile form carries a snapshot, which
 * TakeProfileForm turns back into that form.
 */
#include "operations/uiTabForm.h"

#include <algorithm>

#include "machining/FormChecks.h"
#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcToolpathTab.h"
#include "operations/uiProfileMachineForm.h"
#include "operations/uiToolpathDialogData.h"

namespace {
constexpr const wchar_t* kTabTool = L"vcToolpathTabTool";
}

uiTabForm::uiTabForm(BramlexCadDoc& doc, std::unique_ptr<uiToolpathDialogData> snapshot)
    : m_doc(doc), m_snapshot(std::move(snapshot))
{
}

uiTabForm::~uiTabForm()
{
    // After a hand-back the profile form takes over, so the tab display is left on.
    if (!m_handedBack)
        vcToolpathTab::SetDisplay(false);
    if (BramlexCadDoc* doc = m_doc.Get()) {
        // Only in place of the tab tool: a tool the user chose meanwhile stays.
        if (doc->IsToolActive(kTabTool))
            doc->ActivateSelectTool(false, false);
        doc->RedrawView();
    }
}

void uiTabForm::Open()
{
    // Remembered values come first so that those of the snapshot, when there is one, win.
    m_tabs.LoadFromRegistry(Section);
    if (m_snapshot)
        m_tabs.ReadParameters(m_snapshot.get());
    vcToolpathTab::SetDisplay(true);
    // Tabs are placed by hand with the document's tab tool when it has one.
    if (BramlexCadDoc* doc = m_doc.Get(); doc && doc->GetToolList().FindTool(kTabTool))
        doc->ActivateTool(kTabTool);
}

uiTabFormFields uiTabForm::GetFields() const
{
    uiTabFormFields f;
    f.placement = m_tabs.m_autoType == 0 ? 0 : 1;
    f.number = m_tabs.m_numTabs;
    f.distance = m_tabs.m_tabDistance;
    f.minimum = m_tabs.m_minNumTabs;
    f.maximum = m_tabs.m_maxNumTabs;
    f.tabAtStart = m_tabs.m_tabAtStart;
    return f;
}

void uiTabForm::SetFields(const uiTabFormFields& f)
{
    // Any other placement, such as -1 for no choice, keeps the previous one.
    if (f.placement == 0 || f.placement == 1)
        m_tabs.m_autoType = f.placement;
    m_tabs.m_numTabs = f.number;
    m_tabs.m_tabDistance = f.distance;
    m_tabs.m_minNumTabs = f.minimum;
    m_tabs.m_maxNumTabs = f.maximum;
    m_tabs.m_tabAtStart = f.tabAtStart;
}

uiTabFormState uiTabForm::UpdateControls() const
{
    uiTabFormState st;
    if (!m_doc.Get())
        return st;
    st.addEnabled = st.deleteEnabled = true;
    st.numberEnabled = m_tabs.m_autoType == 0;
    st.distanceEnabled = !st.numberEnabled;
    return st;
}

bool uiTabForm::AddTabs()
{
    BramlexCadDoc* doc = m_doc.Get();
    if (!doc)
        return false;
    // The settings are stored before placing, so they are remembered even when no tab could be
    // placed.
    m_tabs.SaveToRegistry(Section);
    if (m_snapshot)
        m_tabs.WriteParameters(m_snapshot.get());
    const TabPlacement placement = SettleTabPlacement(m_tabs);
    const bool placed =
        doc->AddTabsToSelection(placement.spacing, placement.fewest, placement.most, placement.firstAtStart);
    doc->RedrawView();
    return placed;
}

bool uiTabForm::DeleteAllTabs()
{
    BramlexCadDoc* doc = m_doc.Get();
    if (!doc)
        return false;
    // Zero spacing and zero counts leave the selection without tabs.
    doc->AddTabsToSelection(0.0, 0, 0, false);
    doc->RedrawView();
    return true;
}

int uiTabForm::SpinNumber(int value, bool up)
{
    return std::clamp(value + (up ? 1 : -1), 1, MaxTabs);
}

// The maximum caps the minimum: at 3 and 3, up stays at 3. A negative maximum counts as 0, because
// std::clamp needs its bounds in order.
int uiTabForm::SpinMinimum(int minimum, int maximum, bool up)
{
    return std::clamp(minimum + (up ? 1 : -1), 0, std::min(MaxTabs, std::max(maximum, 0)));
}

int uiTabForm::SpinMaximum(int minimum, int maximum, bool up)
{
    return std::clamp(maximum + (up ? 1 : -1), std::clamp(minimum, 0, MaxTabs), MaxTabs);
}

// Works once: the snapshot is moved into the new form, so a second call answers null. The mode is
// read before that move.
std::unique_ptr<uiProfileMachineForm> uiTabForm::TakeProfileForm()
{
    if (!m_snapshot)
        return nullptr;
    BramlexCadDoc* doc = m_doc.Get();
    if (!doc)
        return nullptr;
    const int mode = m_snapshot->m_value;
    m_handedBack = true;
    auto form = std::make_unique<uiProfileMachineForm>(*doc, std::move(m_snapshot), mode);
    return form;
}
