/*
 * Decides whether the toolpaths of a job can be saved and shows either the list of them or the
 * reason against it. The general saver handles the post, the device and the save button first, and
 * this form then narrows the outcome. One choice, shared by all such forms, switches between
 * writing all visible toolpaths and the narrower output, and each click on it evaluates the
 * controls again.
 */
#include "operations/ToolpathSaveForm.h"

#include "operations/PrepareWrappedOutput.h"
#include "post/mcPostProcessorScanner.h"
#include "toolpath/mcToolpathInfo.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "tools/mcTool.h"
#include "util/utProfile.h"
#include "util/utStringConv.h"
#include "util/utStringTable.h"

namespace {
mcSaverServices WithManager(mcSaverServices services, mcToolpathManager* manager)
{
    // A manager given by the caller replaces the one in the services; null keeps that one.
    if (manager)
        services.manager = manager;
    return services;
}

bool SameTool(const mcTool* a, const mcTool* b)
{
    // Two toolpaths without a tool count as equal, one with and one without do not.
    if (!a || !b)
        return a == b;
    return a->IsSameTool(b);
}
}  // namespace

bool& ToolpathSaveForm::OutputVisibleToolpaths()
{
    // The choice lives as long as the program, so a form opened later starts from the last one
    // made. It also serves as the default when the profile holds no value.
    static bool allVisible = true;
    return allVisible;
}

ToolpathSaveForm::ToolpathSaveForm(BramlexCadDoc* doc, mcToolpathManager* manager, utParameterList* documentParameters,
                                   bool styleGroupBox, mcSaverServices services)
    : mcToolpathSaver(false, nullptr, nullptr, nullptr, documentParameters, false,
                      WithManager(std::move(services), manager)),
      mcToolpathMonitor(&Manager()), m_doc(doc), m_styleGroupBox(styleGroupBox)
{
}

ToolpathSaveForm::~ToolpathSaveForm() = default;

bool ToolpathSaveForm::OnInitDialog()
{
    // Read before the saver's own set-up, so the choice is already settled for whatever that
    // set-up evaluates.
    OutputVisibleToolpaths() = utGetProfileBool(mcToolpathsSection, L"OutputVisibleToolpaths", OutputVisibleToolpaths());
    Ctl(IdOutputChoice).checked = OutputVisibleToolpaths();
    mcToolpathSaver::OnInitDialog();
    OnToolpathsChanged();
    return true;
}

bool ToolpathSaveForm::CanSave(std::wstring* reason)
{
    auto refuse = [reason](std::wstring text) {
        if (reason)
            *reason = std::move(text);
        return false;
    };
    mcToolpathManager& manager = Manager();
    if (manager.GetCount() == 0)
        return refuse(utGetString(IdsNoToolpaths));
    // With the choice off, an empty job is the only ground for refusal; post and tools are not
    // looked at.
    if (!OutputVisibleToolpaths())
        return true;
    if (!GetSelectedPost())
        return refuse(L"Internal Error - no post selected");
    mcToolpath* first = GetFirstOutputToolpath(true);
    if (!first)
        return refuse(utGetString(IdsNoVisibleToolpath));
    // Each later toolpath is compared with the first, so a single different tool refuses the whole
    // output: tools 1, 1 and 2 fail at the third toolpath.
    for (mcToolpath* tp = GetNextOutputToolpath(first, true); tp; tp = GetNextOutputToolpath(tp, true))
        if (!SameTool(first->GetTool(), tp->GetTool()))
            return refuse(utGetString(IdsDifferentTools));
    return true;
}

bool ToolpathSaveForm::UpdateControls()
{
    // The post list, the device and the save button first; then what this form decides.
    if (!mcToolpathSaver::UpdateControls())
        return false;
    std::wstring reason;
    mcSaverControl& save = Ctl(IdSave);
    mcSaverControl& device = Ctl(IdOutputToDevice);
    if (CanSave(&reason)) {
        save.enabled = true;
        // The saver may have disabled the device already, and that must stand; this form can only
        // take the permission away.
        device.enabled = device.enabled && save.enabled;
        const bool allVisible = OutputVisibleToolpaths();
        mcToolpath* tp = GetFirstOutputToolpath(allVisible);
        // Nothing to list is no refusal: saving stays enabled and the list and reason keep their
        // present state.
        if (!tp) {
            Changed();
            return true;
        }
        std::wstring text;
        for (; tp; tp = GetNextOutputToolpath(tp, allVisible)) {
            const mcTool* tool = tp->GetTool();
            // A toolpath without a tool is still listed, with number 0 and an empty name.
            // Otherwise an entry has the toolpath's name on one line and, indented below it,
            // something like "[3] End mill".
            const char* name = tool ? tool->GetToolData().GetName() : nullptr;
            text += tp->GetName() + L"\r\n       [" +
                    std::to_wstring(tool ? tool->GetToolData().GetToolNumber() : 0) + L"] " +
                    utNarrowToWide(name ? name : "") + L"\r\n";
        }
        Ctl(IdReason).shown = false;
        Ctl(IdList).shown = true;
        Ctl(IdList).text = text;
    } else {
        Ctl(IdList).shown = false;
        Ctl(IdReason).shown = true;
        Ctl(IdReason).text = reason;
        save.enabled = false;
        device.enabled = false;
    }
    Changed();
    return true;
}

bool ToolpathSaveForm::PrepareWrappedOutput(bool wrapX, mcToolpathInfo& header)
{
    BramlexCadDoc* doc = m_doc.Get();
    // The leading colons call the free function; without them the name would find this method.
    // With the document gone the answer is false.
    return doc && ::PrepareWrappedOutput(*doc, wrapX, &header);
}

void ToolpathSaveForm::OnOutputChoiceClicked()
{
    // The stored choice is flipped and the check mark set from it, so the two cannot drift apart.
    OutputVisibleToolpaths() = !OutputVisibleToolpaths();
    Ctl(IdOutputChoice).checked = OutputVisibleToolpaths();
    UpdateControls();
}

void ToolpathSaveForm::OnClose()
{
    // Calling an empty std::function would throw, hence the test.
    if (m_closer)
        m_closer();
}
