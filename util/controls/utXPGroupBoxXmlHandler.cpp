/*
 * Builds a group box from its layout node, creating the window before setting its style.
 */
#include "util/controls/utXPGroupBoxXmlHandler.h"

#include "util/controls/utXPGroupBox.h"

wxObject* utXPGroupBoxXmlHandler::DoCreateResource()
{
    XRC_MAKE_INSTANCE(box, utXPGroupBox)
    box->Create(m_parentAsWindow, GetID(), GetText("label"), GetPosition(), GetSize());
    box->SetName(GetName());
    // Missing values read as 0; the setters turn unknown numbers into 0 too.
    box->SetStyle(static_cast<int>(GetLong("groupstyle", 0)));
    box->SetAlignment(static_cast<int>(GetLong("alignment", 0)));
    SetupWindow(box);
    return box;
}

bool utXPGroupBoxXmlHandler::CanHandle(wxXmlNode* node)
{
    return IsOfClass(node, "utXPGroupBox");
}
