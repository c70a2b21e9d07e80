/*
 * Shows the holding-tab form in the toolbox and keeps its controls and the uiTabForm behind it in
 * step. Values go from the form to the controls once at opening; after that ReadFields gathers
 * them and SetFields hands them back before the form acts on them. UpdateControls then enables
 * controls by the state the form works out. The tab tool is tied in through a canceller, so
 * leaving that tool ends in Close, which either brings the profile form back or closes the window.
 */
#include "operations/uiTabFormWindow.h"

#include <wx/spinbutt.h>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcToolpathTabTool.h"
#include "operations/uiProfileMachineFormWindow.h"
#include "operations/uiToolpathDialogData.h"
#include "util/controls/CCalcEdit.h"
#include "util/controls/utXPGroupBox.h"
#include "util/utStringTable.h"

#include <tuple>

namespace {
constexpr int idByNumber = 1001, idByDistance = 1004, idNumber = 1231, idNumberSpin = 1221;
constexpr int idDistance = 1005, idUnit = 1232, idMinimum = 1006, idMinimumSpin = 1222;
constexpr int idMaximum = 1007, idMaximumSpin = 1225, idAtStart = 1000, idAdd = 1223, idDeleteTab = 1220;
constexpr unsigned kNumberName = 1252, kMinimumName = 1253, kMaximumName = 1254;
}  // namespace

// The base is initialised before m_form, so form still holds its object when GetDocument is called
// and is moved from only afterwards.
uiTabFormWindow::uiTabFormWindow(std::unique_ptr<uiTabForm> form)
    : uiMachiningFormWindow(form->GetDocument(), true), m_form(std::move(form))
{
}

uiTabFormWindow::~uiTabFormWindow()
{
    // Before the form goes, which makes the select tool current and so leaves the tab tool.
    vcToolpathTabTool::ClearFormCanceller(this);
}

bool uiTabFormWindow::OnInitDialog()
{
    // Leaving the tab tool while the form is shown cancels the form.
    vcToolpathTabTool::SetFormCanceller(this, [this] { OnCancel(); });
    // The form has to load its settings before ShowFields asks for them further down.
    m_form->Open();
    if (!uiMachiningFormWindow::OnInitDialog())
        return false;
    // The group box always looks like that of the job position form.
    if (auto* box = dynamic_cast<utXPGroupBox*>(FindWindow(IdGroupBox))) {
        box->SetStyle(utXPGroupBox::StyleWindowSquareHeader);
        box->SetBackgroundColours(wxColour(240, 240, 240), wxColour(255, 255, 255));
        box->SetBold(true);
    }
    ShowFields(m_form->GetFields());
    // Reading the controls straight back makes the form hold what they really show, for instance a
    // distance as it was formatted for display.
    m_form->SetFields(ReadFields());
    Controls().SetText(idUnit, m_form->GetJob().GetUnitLabel());
    SetNumberField(idDistance, uiNumberKind::Size, uiFieldName::Distance);
    // The counts take whole numbers only, as far as their spin buttons go.
    for (const auto& [id, nameId, low] : {std::tuple{idNumber, kNumberName, 1}, std::tuple{idMinimum, kMinimumName, 0},
                                          std::tuple{idMaximum, kMaximumName, 0}})
        if (auto* field = dynamic_cast<CCalcEdit*>(FindWindow(id))) {
            // The number must be at least 1, while minimum and maximum may go down to 0; all three
            // stop at MaxTabs. With whole set, an entry such as 2.5 is out of range.
            utNumberRange count = utNumberRange::Any(utGetString(nameId));
            count.low = low;
            count.high = uiTabForm::MaxTabs;
            count.whole = true;
            field->SetNumberRange(count);
        }
    OnClick(idByNumber, [this] {
        m_form->SetFields(ReadFields());
        UpdateControls();
    });
    OnClick(idByDistance, [this] {
        m_form->SetFields(ReadFields());
        UpdateControls();
    });
    OnClick(idAdd, [this] { AddTabs(); });
    OnClick(idDeleteTab, [this] { DeleteAllTabs(); });
    OnClick(2, [this] { Close(); });
    // The handlers capture id by value because they run long after the loop variable has gone.
    for (int id : {idNumberSpin, idMinimumSpin, idMaximumSpin}) {
        Bind(wxEVT_SPIN_UP, [this, id](wxSpinEvent&) { Spin(id, true); }, id);
        Bind(wxEVT_SPIN_DOWN, [this, id](wxSpinEvent&) { Spin(id, false); }, id);
    }
    // Set only once the controls are filled: from here on UpdateControls copies them into the
    // form, and doing so earlier would overwrite the loaded settings with unfilled controls.
    m_ready = true;
    UpdateControls();
    return true;
}

// Starts from the form's own fields, so a negative answer from GetRadio leaves the placement as it
// was. The radio index is the placement value itself: idByNumber is 0 and idByDistance is 1, so
// the order of the two ids here and in ShowFields must stay the same.
uiTabFormFields uiTabFormWindow::ReadFields() const
{
    uiFormControls c(const_cast<uiTabFormWindow*>(this));
    uiTabFormFields f = m_form->GetFields();
    const int placement = c.GetRadio({idByNumber, idByDistance});
    if (placement >= 0)
        f.placement = placement;
    f.number = c.GetInt(idNumber);
    f.distance = c.GetDouble(idDistance);
    f.minimum = c.GetInt(idMinimum);
    f.maximum = c.GetInt(idMaximum);
    f.tabAtStart = c.GetCheck(idAtStart);
    return f;
}

void uiTabFormWindow::ShowFields(const uiTabFormFields& f)
{
    uiFormControls& c = Controls();
    c.SetRadio({idByNumber, idByDistance}, f.placement);
    c.SetInt(idNumber, f.number);
    c.SetDouble(idDistance, f.distance, m_form->GetJob().IsMetric());
    c.SetInt(idMinimum, f.minimum);
    c.SetInt(idMaximum, f.maximum);
    c.SetCheck(idAtStart, f.tabAtStart);
}

// Brings the form up to date before asking it for the state, so the enabling follows what is typed
// now. When tabs cannot be added it stops after marking the add button, and the other controls
// keep the state they had.
bool uiTabFormWindow::UpdateControls()
{
    uiMachiningFormWindow::UpdateControls();
    if (!m_form)
        return false;
    if (m_ready)
        m_form->SetFields(ReadFields());
    const uiTabFormState st = m_form->UpdateControls();
    uiFormControls& c = Controls();
    if (!st.addEnabled)
        return ShowCalculateState(idAdd, false);
    for (int id : {idNumber, idNumberSpin})
        c.Enable(id, st.numberEnabled);
    for (int id : {idDistance, idUnit, idMinimum, idMinimumSpin, idMaximum, idMaximumSpin})
        c.Enable(id, st.distanceEnabled);
    c.Enable(idAtStart, true);
    // The distance counts while it is enabled (tabs placed by distance).
    ShowCalculateState(idAdd, true);
    return true;
}

// Reads all the fields because the step of the minimum depends on the maximum and the other way
// round. The new value is written to the control first and then read back into the form. Only
// three spin buttons are bound, so the last branch is the maximum.
void uiTabFormWindow::Spin(int spinId, bool up)
{
    uiTabFormFields f = ReadFields();
    if (spinId == idNumberSpin)
        Controls().SetInt(idNumber, uiTabForm::SpinNumber(f.number, up));
    else if (spinId == idMinimumSpin)
        Controls().SetInt(idMinimum, uiTabForm::SpinMinimum(f.minimum, f.maximum, up));
    else
        Controls().SetInt(idMaximum, uiTabForm::SpinMaximum(f.minimum, f.maximum, up));
    m_form->SetFields(ReadFields());
    UpdateControls();  // a count the spin put right loses its mark
}

void uiTabFormWindow::AddTabs()
{
    if (RefusesTypedNumber())
        return;
    // The document can go while the form is open; the button is then switched off instead of
    // adding tabs.
    if (!m_form->GetDocument()) {
        Controls().Enable(idAdd, false);
        return;
    }
    // AddTabs works from the form's fields, so the typed values go in first. Its answer is not
    // used to switch the button off, since it is also false when merely no contour got tabs.
    m_form->SetFields(ReadFields());
    m_form->AddTabs();
}

void uiTabFormWindow::DeleteAllTabs()
{
    if (!m_form->DeleteAllTabs())
        Controls().Enable(idDeleteTab, false);
}

// Does nothing while the application is working, so the form stays open. The typed values reach
// the form before TakeProfileForm, which gives the snapshot away. A profile form that comes back
// takes the place of this window through OpenProfileMachineForm, so CloseForm is left to the form
// opened by the command.
void uiTabFormWindow::Close()
{
    if (IsAppWorking())
        return;
    m_form->SetFields(ReadFields());
    if (std::unique_ptr<uiProfileMachineForm> profile = m_form->TakeProfileForm()) {
        OpenProfileMachineForm(std::move(profile));
        return;
    }
    CloseForm();
}

bool OpenTabForm(BramlexCadDoc& doc)
{
    // Without a snapshot TakeProfileForm answers null, so Close simply closes this form.
    return ShowToolpathForm(new uiTabFormWindow(std::make_unique<uiTabForm>(doc, nullptr)), uiTabForm::TemplateId,
                            static_cast<int>(uiTabForm::CaptionId), uiTabForm::IconId);
}
