/*
 * Connects a window's controls to a toolpath saver and copies the saver's state back into them.
 * Both functions look the controls up by the saver's ids on each call, so a form may have only
 * some of them. Binding sends user events to the saver's handlers, while showing reads its list
 * and its Control records. Neither calls the other, so a form has to call mcShowSaverControls
 * itself once the state has changed.
 */
#include "post/windows/mcSaverControls.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>

#include "post/mcToolpathSaver.h"

namespace {
// Gives null both when the id is absent and when the window under it is of another class; callers
// then skip that control.
template <class T>
T* Find(wxWindow* form, int id)
{
    return dynamic_cast<T*>(form->FindWindow(id));
}

void Apply(wxWindow* window, const mcSaverControl& state)
{
    if (!window)
        return;
    window->Show(state.shown);
    window->Enable(state.enabled);
}
}  // namespace

void mcBindSaverControls(wxWindow* form, mcToolpathSaver& saver, std::function<void()> save)
{
    // The handlers keep this plain pointer, so the saver must outlive the bound controls.
    mcToolpathSaver* s = &saver;
    if (auto* posts = Find<wxChoice>(form, mcToolpathSaver::IdPostList))
        posts->Bind(wxEVT_CHOICE, [s](wxCommandEvent& e) { s->OnPostSelected(e.GetSelection()); });
    if (auto* device = Find<wxCheckBox>(form, mcToolpathSaver::IdOutputToDevice))
        device->Bind(wxEVT_CHECKBOX, [s](wxCommandEvent& e) { s->OnOutputToDeviceClicked(e.IsChecked()); });
    if (auto* tiling = Find<wxCheckBox>(form, mcToolpathSaver::IdTiling))
        tiling->Bind(wxEVT_CHECKBOX, [s](wxCommandEvent&) { s->OnTilingClicked(); });
    if (auto* choose = Find<wxButton>(form, mcToolpathSaver::IdChooseDevice))
        choose->Bind(wxEVT_BUTTON, [s](wxCommandEvent&) { s->OnChooseDevice(); });
    if (auto* button = Find<wxButton>(form, mcToolpathSaver::IdSave))
        button->Bind(wxEVT_BUTTON, [s, save](wxCommandEvent&) {
            if (save)
                save();
            else
                s->OnSaveToolpath();
        });
}

void mcShowSaverControls(wxWindow* form, const mcToolpathSaver& saver)
{
    if (auto* posts = Find<wxChoice>(form, mcToolpathSaver::IdPostList)) {
        wxArrayString entries;
        for (const std::wstring& name : saver.GetListEntries())
            entries.Add(name);
        // Set replaces the whole list and drops the selection, so it runs only when the names
        // differ; the selection is applied afterwards in either case.
        if (posts->GetStrings() != entries)
            posts->Set(entries);
        posts->SetSelection(saver.GetListSelection() < 0 ? wxNOT_FOUND : saver.GetListSelection());
        Apply(posts, saver.Control(mcToolpathSaver::IdPostList));
    }
    for (int id : {mcToolpathSaver::IdOutputToDevice, mcToolpathSaver::IdTiling}) {
        if (auto* box = Find<wxCheckBox>(form, id)) {
            Apply(box, saver.Control(id));
            // SetValue sends no wxEVT_CHECKBOX, so showing the state does not call back into the
            // saver's click handlers.
            box->SetValue(saver.Control(id).checked);
        }
    }
    Apply(form->FindWindow(mcToolpathSaver::IdDeviceLabel), saver.Control(mcToolpathSaver::IdDeviceLabel));
    if (wxWindow* name = form->FindWindow(mcToolpathSaver::IdDeviceName)) {
        Apply(name, saver.Control(mcToolpathSaver::IdDeviceName));
        name->SetLabel(saver.Control(mcToolpathSaver::IdDeviceName).text);
    }
    Apply(form->FindWindow(mcToolpathSaver::IdChooseDevice), saver.Control(mcToolpathSaver::IdChooseDevice));
    if (wxWindow* save = form->FindWindow(mcToolpathSaver::IdSave)) {
        Apply(save, saver.Control(mcToolpathSaver::IdSave));
        const std::wstring& text = saver.Control(mcToolpathSaver::IdSave).text;
        // An empty text keeps the label that the form gave the button.
        if (!text.empty())
            save->SetLabel(text);
    }
}
