// The window base of the machining forms (profile, tabs, pocket, drilling) in the toolpath
// toolbox: the machining form base with the shared control helpers, picture states and the way a
// form closes or hands its place to another form. The behaviour lives in each form's presenter.
#pragma once
#include <functional>
#include <map>

#include <wx/bitmap.h>

#include "forms/uiDrawingPanelDialog.h"
#include "operations/uiFormControls.h"
#include "operations/uiMachiningTemplateDialog.h"

class uiMachiningFormWindow : public uiMachiningTemplateDialog {
public:
    // The form works on doc, the open job (none: a form without a job).
    uiMachiningFormWindow(BramlexCadDoc* doc, bool groupBoxes);
    // A form that said why its Calculate is greyed takes that back from the status bar.
    ~uiMachiningFormWindow() override;
    // The template's initialisation; a change in any number field refreshes the form.
    bool OnInitDialog() override;

    // Picture states: 1 shows the picture as it is, 0 dimmed.
    void SetImageIndex(int pictureId, int index);
    // Whether the picture is shown as it is (index 1).
    bool IsImageLit(int pictureId) const;

    uiFormControls& Controls() { return m_controls; }

    // Closes the form: the toolpath toolbox's close (its groups come back), or what a test set.
    void CloseForm();
    using Closer = std::function<void(uiMachiningFormWindow*)>;
    static Closer SetCloser(Closer closer);

protected:
    // Binds a button (or check box, radio) click of the form to a handler.
    void OnClick(int id, std::function<void()> handler);
    // What a number field takes (uiSetNumberField, in the job's units).
    void SetNumberField(int id, uiNumberKind kind, unsigned nameId);
    // Calculate (button) enabled while the form allows it and every number field that counts
    // takes its text; the reason it is greyed in the status bar. Answers the enabled state.
    bool ShowCalculateState(int button, bool allowed);
    // Calculate's first step: when a number field refuses its text, says why, beeps and answers
    // true (nothing is calculated).
    bool RefusesTypedNumber();

private:
    uiFormControls m_controls;
    std::map<int, wxBitmap> m_pictures;  // as loaded, for SetImageIndex
    std::map<int, int> m_indexes;
};

// Shows a machining form in the main frame's toolpath toolbox in place of the form shown there.
// False (the form deleted) when there is no main frame or it could not be shown.
bool ShowToolpathForm(utTaskPanelDlg* form, int templateId, int captionId, int iconId);
