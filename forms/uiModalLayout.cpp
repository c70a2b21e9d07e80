/*
 * Creates a bundle layout inside a given dialog and turns the layout's cancel into wxID_CANCEL,
 * but only while that dialog runs modally.
 */
#include "forms/uiModalLayout.h"

#include <wx/dialog.h>

bool uiModalLayout::Load()
{
    if (!CreateFromTemplate(&m_dialog, m_templateId))
        return false;
    if (wxWindow* title = FindWindow("title"))
        m_dialog.SetTitle(title->GetLabel());
    return true;
}

void uiModalLayout::OnCancel()
{
    if (m_dialog.IsModal())
        m_dialog.EndModal(wxID_CANCEL);
}
