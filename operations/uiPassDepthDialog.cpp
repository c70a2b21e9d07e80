/*
 * Shows the pass-depth editor and turns control events into calls on one uiPassDepthEditor, which
 * the dialog and its diagram share. An edit goes to the editor first; if it is accepted,
 * LoadControls refills the controls from it and ShowPass shows the selected pass and repaints the
 * diagram. While m_loading is set, the text handlers ignore changes the code makes itself. The
 * form's settings are written only by OnOK, so leaving any other way keeps them as they were.
 */
#include "operations/uiPassDepthDialog.h"

#include "document/bcdJob.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcbuffer.h>
#include <wx/listbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>

#include "util/utAppServices.h"
#include "operations/uiFormControls.h"
#include "util/controls/utMemDC.h"
#include "util/controls/utTaskPanelDlg.h"
#include "util/utNumberFormat.h"
#include "util/utStringTable.h"

// Lets wxWidgets create the control by class name, which takes a constructor without arguments;
// the editor therefore arrives later through SetEditor.
wxIMPLEMENT_DYNAMIC_CLASS(uiPassDepthControl, wxPanel);

namespace {
constexpr int idDiagram = 1026, idList = 1190, idTotal = 2029, idPassTitle = 2034, idPassDepth = 2036;
constexpr int idPassThickness = 2046, idDeletePass = 2038, idSet = 2039, idSingle = 2040, idUseLast = 1000;
constexpr int idLastThickness = 1005, idApply = 2047, idKeepStepdown = 2045, idFromStepdown = 2014;
constexpr int idCount = 1060, idSpin = 1043, idEqual = 2015, idUnit1 = 2037, idUnit2 = 2041;
constexpr int idStepdownLine1 = 2032, idStepdownLine2 = 2042, idCountLine1 = 2048, idCountLine2 = 2051;
constexpr unsigned idsStepdown = 894, idsStepdownOne = 895, idsPass = 896, idsLastPass = 897;
constexpr unsigned idsCount = 900, idsCountOne = 901;

// Colours of the diagram.
const wxColour kLines(0, 0, 0), kBlock(0xF0, 0xB8, 0x68), kShadow(0x80, 0x80, 0x80), kSelected(0xFF, 0x0A, 0x0A),
    kBand(0xF0, 0x93, 0x5B);

// Fills the string-table format id with args. The conversions in expected must match args in order
// and type, since swprintf does not check them. The result is empty when the format cannot be
// loaded or the text does not fit the 512 characters, as swprintf then returns a negative count.
template <class... Args>
std::wstring Format(unsigned id, const char* expected, Args... args)
{
    std::wstring format;
    if (!utLoadFormatString(id, expected, format))
        return {};
    wchar_t text[512];
    const int n = std::swprintf(text, 512, format.c_str(), args...);
    return n > 0 ? std::wstring(text, static_cast<size_t>(n)) : std::wstring();
}

std::wstring Length(double value)
{
    return utFormatLength(value);
}

// Holds the runner for the whole program. It is returned by reference so that the setter can
// replace it; an empty function means that the real dialog is shown.
uiPassDepthDialogRunner& InstalledPassDepthRunner()
{
    static uiPassDepthDialogRunner runner;
    return runner;
}
}  // namespace

// ------------------------------------------------------------------------------------------------
// The diagram

uiPassDepthControl::uiPassDepthControl()
{
    // wxAutoBufferedPaintDC in OnPaint requires this background style, and OnPaint clears the
    // background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &uiPassDepthControl::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { Click(e.GetY() - GetDrawingArea().y); });
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) { DoubleClick(e.GetY() - GetDrawingArea().y); });
}

// The editor is not owned and must stay valid while the control uses it. Without one nothing is
// drawn, and the lookups return 0 or, for a hit test, -1. The changed callback runs after a click
// that hit a pass and after each double click.
void uiPassDepthControl::SetEditor(uiPassDepthEditor* editor, std::function<void()> changed)
{
    m_editor = editor;
    m_changed = std::move(changed);
    Refresh();
}

// The rectangle is built from two corners that both belong to it: a client size of 100 by 60 gives
// x from 8 to 91 and y from 0 to 55.
wxRect uiPassDepthControl::GetDrawingArea() const
{
    const wxSize size = GetClientSize();
    return wxRect(wxPoint(Margin, 0), wxPoint(size.x - 1 - Margin, size.y - 1 - 4));
}

int uiPassDepthControl::YAtDepth(double depth) const
{
    const wxRect a = GetDrawingArea();
    return m_editor ? uiPassDepthEditor::YAtDepth(depth, m_editor->GetTotal(), a.GetTop(), a.GetBottom()) : 0;
}

// Takes y from the top of the drawing area, as Click does, while YAtDepth returns client
// coordinates. The height passed on is bottom minus top, the same span YAtDepth scales over.
int uiPassDepthControl::HitTestPass(int y) const
{
    const wxRect a = GetDrawingArea();
    return m_editor ? uiPassDepthEditor::HitTestPass(y, m_editor->GetPasses(), m_editor->GetTotal(),
                                                     a.GetBottom() - a.GetTop())
                    : -1;
}

double uiPassDepthControl::DepthAtY(int y) const
{
    const wxRect a = GetDrawingArea();
    return m_editor ? uiPassDepthEditor::DepthAtY(y, m_editor->GetTotal(), a.GetBottom() - a.GetTop()) : 0.0;
}

void uiPassDepthControl::Click(int y)
{
    if (!m_editor)
        return;
    const int hit = HitTestPass(y);
    // A click beside the passes keeps the selection and does not call back.
    if (hit < 0)
        return;
    m_editor->Select(hit);
    if (m_changed)
        m_changed();
}

// Unlike Click it calls back even when the editor refused the edit; the reload then just shows the
// unchanged passes.
void uiPassDepthControl::DoubleClick(int y)
{
    if (!m_editor)
        return;
    const wxRect a = GetDrawingArea();
    m_editor->DoubleClick(y, a.GetBottom() - a.GetTop());
    if (m_changed)
        m_changed();
}

void uiPassDepthControl::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC target(this);
    target.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : *wxWHITE));
    target.Clear();
    utMemDC memory(target);
    DrawItem(memory.GetDC());
}

// Paints from back to front: block, shadow, last-pass band, then the pass lines and markers, so
// that the band does not cover a line.
void uiPassDepthControl::DrawItem(wxDC& dc)
{
    const wxRect a = GetDrawingArea();
    if (!m_editor || a.width <= 0)
        return;
    const int left = a.GetLeft(), right = a.GetRight(), top = a.GetTop(), bottom = a.GetBottom();
    if (bottom - top <= 0)
        return;
    // The block, open at the surface, with a shadow.
    dc.SetPen(wxPen(kLines));
    dc.SetBrush(wxBrush(kBlock));
    dc.DrawRectangle(left, top, right - left + 1, bottom - top + 1);
    // Overdraws the top edge of the outline in the block's colour, which makes the block look open
    // at the surface.
    dc.SetPen(wxPen(kBlock));
    dc.DrawLine(left + 1, top, right, top);
    dc.SetPen(wxPen(kShadow));
    dc.DrawLine(right + 1, top, right + 1, bottom + 2);
    dc.DrawLine(right + 1, bottom + 1, left + 1, bottom + 1);

    const std::vector<double> passes = m_editor->GetPasses();
    const mcToolpathDepthData& working = m_editor->GetWorking();
    const double t = working.m_lastPassThickness;
    // The band needs a last pass thickness inside the block and at least two passes, because it
    // reaches from the second-to-last pass to the bottom.
    if (working.m_useLastPassThickness && t > 0.0 && t < m_editor->GetTotal() && passes.size() >= 2) {
        const int y = YAtDepth(passes[passes.size() - 2]);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(kBand));
        dc.DrawRectangle(left + 1, y, right - left - 1, bottom - y);
    }
    for (size_t i = 0; i < passes.size(); ++i) {
        const int y = YAtDepth(passes[i]);
        const bool selected = static_cast<int>(i) == m_editor->GetSelected();
        const wxColour colour = selected ? kSelected : kLines;
        dc.SetPen(wxPen(kLines));
        dc.DrawLine(left, y, right + 6, y);
        // The selected pass gets a line three pixels thick, from one row above to one below its
        // depth.
        if (selected) {
            dc.SetPen(wxPen(kSelected));
            dc.DrawLine(left, y, right + 6, y);
            dc.DrawLine(left, y - 1, right + 1, y - 1);
            dc.DrawLine(left, y + 1, right + 1, y + 1);
        }
        const wxPoint diamond[] = {{right + 3, y - 2}, {right + 5, y}, {right + 3, y + 2}, {right + 1, y}};
        dc.SetPen(wxPen(colour));
        dc.SetBrush(wxBrush(colour));
        dc.DrawPolygon(4, diamond);
        dc.DrawLine(right + 3, y - 4, right + 3, y + 5);
    }
}

// ------------------------------------------------------------------------------------------------
// The dialog

uiPassDepthDialog::uiPassDepthDialog(wxWindow* parent, const bcdJob& job, double totalDepth, const mcTool* tool,
                                     mcToolpathDepthData& settings)
    : wxDialog(parent, wxID_ANY, "Pass Depths", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_settings(settings),
      m_editor(totalDepth, settings, uiPassDepthEditor::ToolStepdown(tool, job.IsMetric())),
      m_unit(job.GetUnitLabel()),
      m_metric(job.IsMetric())
{
    auto panel = std::make_unique<utTaskPanelDlg>();
    panel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    if (!panel->CreateFromTemplate(this, TemplateId))
        return;
    // From here the parent window owns the panel and deletes it; until this point the unique_ptr
    // frees it on failure.
    m_panel = panel.release();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_panel, 1, wxEXPAND);
    SetSizerAndFit(sizer);

    uiFormControls c(m_panel);
    c.SetText(idUnit1, m_unit);
    c.SetText(idUnit2, m_unit);
    // Set before the handlers are bound, so a text event raised by it does not reach them.
    c.SetInt(idCount, m_editor.GetCount());
    if (uiPassDepthControl* diagram = Diagram())
        diagram->SetEditor(&m_editor, [this] { LoadControls(); });

    // Binds on the dialog rather than on each control: command events climb from the panel's
    // controls to their parents, and the id picks the control.
    auto on = [this](const auto& type, int id, std::function<void()> handler) {
        Bind(type, [handler](wxCommandEvent&) { handler(); }, id);
    };
    on(wxEVT_BUTTON, wxID_OK, [this] { OnOK(); });
    on(wxEVT_BUTTON, 1, [this] { OnOK(); });
    on(wxEVT_BUTTON, 2, [this] { EndModal(wxID_CANCEL); });
    on(wxEVT_BUTTON, idDeletePass, [this] { DeleteSelected(); });
    on(wxEVT_BUTTON, idSet, [this] { SetDepth(); });
    on(wxEVT_BUTTON, idSingle, [this] { SinglePass(); });
    on(wxEVT_BUTTON, idEqual, [this] { EqualPasses(); });
    on(wxEVT_BUTTON, idFromStepdown, [this] { FromStepdown(); });
    on(wxEVT_BUTTON, idApply, [this] { ApplyLastPass(); });
    on(wxEVT_LISTBOX, idList, [this] {
        if (auto* list = dynamic_cast<wxListBox*>(Control(idList)); list && list->GetSelection() >= 0)
            ShowPass(list->GetSelection());
    });
    // Reloads everything, because this option also decides which passes may be edited and whether
    // a single pass can be made.
    on(wxEVT_CHECKBOX, idUseLast, [this] {
        m_editor.SetUseLastPass(uiFormControls(m_panel).GetCheck(idUseLast));
        LoadControls();
    });
    // Only the stepdown read-out follows the option; the listed passes are not recalculated until
    // the stepdown button is pressed.
    on(wxEVT_CHECKBOX, idKeepStepdown, [this] {
        m_editor.SetKeepToolStepdown(uiFormControls(m_panel).GetCheck(idKeepStepdown));
        UpdateStepdownReadout();
    });
    // The Set button is enabled only for a depth the editor would take as new, so retyping the
    // selected pass's own depth leaves it disabled.
    on(wxEVT_TEXT, idPassDepth, [this] {
        if (m_loading)
            return;
        uiFormControls(m_panel).Enable(idSet, m_editor.CanSetDepth(uiFormControls(m_panel).GetDouble(idPassDepth)));
    });
    on(wxEVT_TEXT, idLastThickness, [this] {
        if (!m_loading)
            UpdateApplyButton();
    });
    on(wxEVT_TEXT, idCount, [this] {
        if (m_loading)
            return;
        const int n = uiFormControls(m_panel).GetInt(idCount);
        uiFormControls(m_panel).Enable(idEqual, n >= 1 && n <= uiPassDepthEditor::MaxEqualPasses);
        UpdateCountReadout();
    });
    // The editor's SpinCount counts up for 0 and down for 1.
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { SpinCount(0); }, idSpin);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { SpinCount(1); }, idSpin);
    LoadControls();
}

uiPassDepthDialog::~uiPassDepthDialog() = default;

wxWindow* uiPassDepthDialog::Control(int id) const
{
    return m_panel ? m_panel->FindWindow(id) : nullptr;
}

// Null when the layout has no such control or one of another class, so callers test it.
uiPassDepthControl* uiPassDepthDialog::Diagram() const
{
    return dynamic_cast<uiPassDepthControl*>(Control(idDiagram));
}

// Fills the controls from the editor. It has to run after each change to the passes, as list
// positions are used as pass indexes. The selected pass and the button states come last because
// they depend on what was filled in before.
void uiPassDepthDialog::LoadControls()
{
    if (!m_panel)
        return;
    m_loading = true;
    uiFormControls c(m_panel);
    const std::vector<double> passes = m_editor.GetPasses();
    // The total shown is the depth of the deepest pass, or 0 when there are none.
    c.SetText(idTotal, Length(passes.empty() ? 0.0 : passes.back()) + L" " + m_unit.ToStdWstring());
    if (auto* list = dynamic_cast<wxListBox*>(Control(idList))) {
        list->Clear();
        for (double d : passes)
            list->Append(Length(d));
    }
    const mcToolpathDepthData& w = m_editor.GetWorking();
    c.SetCheck(idUseLast, w.m_useLastPassThickness);
    c.SetDouble(idLastThickness, w.m_lastPassThickness, m_metric);
    c.Enable(idLastThickness, w.m_useLastPassThickness);
    c.SetCheck(idKeepStepdown, w.m_keepToolStepdown);
    // Cleared before ShowPass, which sets and clears the flag itself. It is a plain flag and not a
    // counter, so calling ShowPass earlier would end the guard halfway through the filling.
    m_loading = false;
    ShowPass(m_editor.GetSelected());
    UpdateApplyButton();
    UpdateStepdownReadout();
    UpdateCountReadout();
}

// Makes index the selected pass and shows it. The editor ignores an index out of range, so the
// selection is read back and that pass is shown instead.
void uiPassDepthDialog::ShowPass(int index)
{
    if (!m_panel)
        return;
    m_editor.Select(index);
    const int i = m_editor.GetSelected();
    const std::vector<double> passes = m_editor.GetPasses();
    m_loading = true;
    uiFormControls c(m_panel);
    // Selecting from code raises no list box event, so this does not lead back into ShowPass.
    if (auto* list = dynamic_cast<wxListBox*>(Control(idList)); list && i < static_cast<int>(list->GetCount()))
        list->SetSelection(i);
    c.SetText(idPassTitle, Format(idsPass, "%d", i + 1));
    if (i < static_cast<int>(passes.size())) {
        const double depth = passes[static_cast<size_t>(i)];
        c.SetDouble(idPassDepth, depth, m_metric);
        // Thickness is the distance to the pass above, or to the surface for the first: with
        // passes at 4, 8 and 10 the third is 2 thick.
        const double thickness = depth - (i > 0 ? passes[static_cast<size_t>(i - 1)] : 0.0);
        c.SetText(idPassThickness, Length(thickness) + L" " + m_unit.ToStdWstring());
    }
    const bool editable = m_editor.CanEditPass(i);
    c.Enable(idPassDepth, editable);
    c.Enable(idDeletePass, editable);
    // The field now holds the pass's own depth, so there is nothing to set until the user types
    // another.
    c.Enable(idSet, false);
    c.Enable(idSingle, m_editor.CanMakeSinglePass());
    m_loading = false;
    if (uiPassDepthControl* diagram = Diagram())
        diagram->Refresh();
}

void uiPassDepthDialog::UpdateApplyButton()
{
    uiFormControls c(m_panel);
    const double t = c.GetDouble(idLastThickness);
    // CanApplyLastPass does not compare the thickness with the total depth, hence the second test.
    c.Enable(idApply, m_editor.CanApplyLastPass(t) && t < m_editor.GetTotal());
    c.Enable(idLastThickness, m_editor.GetWorking().m_useLastPassThickness);
}

// Describes the passes the stepdown button would make, without making them. The second line
// appears only when the last pass differs in thickness from the others.
void uiPassDepthDialog::UpdateStepdownReadout()
{
    uiFormControls c(m_panel);
    const uiPassDepthReadout r = m_editor.StepdownReadout();
    const std::wstring unit = m_unit.ToStdWstring();
    const std::wstring s = Length(m_editor.GetStepdown());
    c.SetText(idStepdownLine1, Format(r.count < 2 ? idsStepdownOne : idsStepdown, "%ls%ls%d%ls%ls", s.c_str(),
                                      unit.c_str(), r.count, Length(r.step).c_str(), unit.c_str()));
    c.SetText(idStepdownLine2, Format(idsLastPass, "%ls%ls", Length(r.lastThickness).c_str(), unit.c_str()));
    c.Show(idStepdownLine2, r.lastDifferent);
    // Keeping the tool's stepdown has no effect once a last pass thickness applies, as the
    // read-out's calculation drops it then, so the box is disabled.
    c.Enable(idKeepStepdown, !m_editor.LastPassRuleApplies());
}

void uiPassDepthDialog::UpdateCountReadout()
{
    uiFormControls c(m_panel);
    const uiPassDepthReadout r = m_editor.CountReadout(c.GetInt(idCount));
    const std::wstring unit = m_unit.ToStdWstring();
    // A count outside the editor's range has no read-out, and both lines are emptied so that no
    // old text stays.
    if (!r.shown) {
        c.SetText(idCountLine1, wxString());
        c.SetText(idCountLine2, wxString());
        return;
    }
    c.SetText(idCountLine1, Format(r.count < 2 ? idsCountOne : idsCount, "%d%ls%ls", r.count,
                                   Length(r.step).c_str(), unit.c_str()));
    c.SetText(idCountLine2, Format(idsLastPass, "%ls%ls", Length(r.lastThickness).c_str(), unit.c_str()));
    c.Show(idCountLine2, r.lastDifferent);
}

// When the editor refuses, as for the last pass, nothing changed and no reload is needed. SetDepth
// and EqualPasses work the same way.
void uiPassDepthDialog::DeleteSelected()
{
    if (m_editor.DeleteSelected())
        LoadControls();
}

void uiPassDepthDialog::SetDepth()
{
    if (m_editor.SetSelectedDepth(uiFormControls(m_panel).GetDouble(idPassDepth)))
        LoadControls();
}

// Calls MakeEqualPasses directly, so the keep-stepdown option stays as it is, whereas EqualPasses
// switches it off.
void uiPassDepthDialog::SinglePass()
{
    m_editor.MakeEqualPasses(1);
    LoadControls();
}

void uiPassDepthDialog::EqualPasses()
{
    if (m_editor.MakeEqualPassesFromCount(uiFormControls(m_panel).GetInt(idCount)))
        LoadControls();
}

void uiPassDepthDialog::FromStepdown()
{
    m_editor.MakePassesFromStepdown();
    LoadControls();
}

void uiPassDepthDialog::ApplyLastPass()
{
    if (m_editor.ApplyLastPass(uiFormControls(m_panel).GetDouble(idLastThickness)))
        LoadControls();
    // Disabled after success and refusal alike; the next edit of the thickness enables it again if
    // the value can be applied.
    uiFormControls(m_panel).Enable(idApply, false);
}

// Steps the count and applies it at once, while a typed count waits for the button. At 3, a step
// up makes 4 passes straight away.
void uiPassDepthDialog::SpinCount(int delta)
{
    uiFormControls c(m_panel);
    const int n = uiPassDepthEditor::SpinCount(c.GetInt(idCount), delta);
    // Zero means the step would leave the allowed range; count and passes stay as they are.
    if (n == 0)
        return;
    // The guard keeps the text handler out, so the button and the read-out are updated by hand
    // below. The count must be in its field before EqualPasses, which reads it from there.
    m_loading = true;
    c.SetInt(idCount, n);
    m_loading = false;
    c.Enable(idEqual, true);
    UpdateCountReadout();
    EqualPasses();
}

void uiPassDepthDialog::OnOK()
{
    m_editor.WriteBack(m_settings);
    // EndModal is valid only for a dialog shown modally; the test lets a runner call OnOK on one
    // that was never shown.
    if (IsModal())
        EndModal(wxID_OK);
}

bool uiRunPassDepthDialog(wxWindow* parent, const bcdJob& job, double totalDepth, const mcTool* tool,
                          mcToolpathDepthData& settings)
{
    uiPassDepthDialog dialog(parent, job, totalDepth, tool, settings);
    // Without its layout the dialog is not shown and the settings stay untouched, the same result
    // as Cancel.
    if (!dialog.IsReady())
        return false;
    if (InstalledPassDepthRunner())
        return InstalledPassDepthRunner()(dialog);
    return dialog.ShowModal() == wxID_OK;
}

// Returns the runner installed before, so that the caller can put it back. The moved-from function
// is in an unspecified state, so it is assigned anew at once.
uiPassDepthDialogRunner uiSetPassDepthDialogRunner(uiPassDepthDialogRunner runner)
{
    uiPassDepthDialogRunner previous = std::move(InstalledPassDepthRunner());
    InstalledPassDepthRunner() = std::move(runner);
    return previous;
}
