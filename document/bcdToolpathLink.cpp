#include "document/bcdToolpathLink.h"

#include "document/BramlexCadDoc.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"

bcdToolpathLink::bcdToolpathLink(BramlexCadDoc& document)
    : mcToolpathMonitor(&theToolpathManager), m_document(document)
{
    mcSetActiveToolpathDocument(this);
}

bcdToolpathLink::~bcdToolpathLink()
{
    if (mcGetActiveToolpathDocument() == this)
        mcSetActiveToolpathDocument(nullptr);
}

void bcdToolpathLink::OnToolpathRemoved(mcToolpath* toolpath)
{
    if (toolpath)
        m_document.OnToolpathRemoved(toolpath->GetUUID());
}

void bcdToolpathLink::SelectEntityGroup(const veEntityGroup* group)
{
    m_document.SelectEntityGroup(group);
}

void bcdToolpathLink::ActivateSelectTool(int mode)
{
    m_document.ActivateSelectTool(mode != 0, true);
}

void bcdToolpathLink::CloseDrawingForm()
{
    m_document.CloseDrawingForm();
}

bool bcdToolpathLink::FindToolpathPreview(const UUID& toolpath)
{
    return m_document.FindToolpathPreview(toolpath) != nullptr;
}

void bcdToolpathLink::RedrawView(bool erase)
{
    m_document.RedrawView(erase);
}

void bcdToolpathLink::DeselectAll()
{
    m_document.DeselectAll();
}

void bcdToolpathLink::SetModified()
{
    m_document.SetModifiedFlag(true);
}
