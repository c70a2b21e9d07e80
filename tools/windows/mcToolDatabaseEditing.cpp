// The tool database dialog's value panel: an entry's values in the controls and back, the editors
// each kind shows, New and Apply.
#include "tools/windows/mcToolDatabaseDialog.h"

#include "geometry/geBox2.h"
#include "geometry/mcParameterUnits.h"
#include "tools/mcFormTool.h"
#include "tools/mcToolGroupMarker.h"
#include "tools/mcToolType.h"
#include "util/controls/CCalcEdit.h"
#include "util/controls/utEditFields.h"
#include "util/controls/utWxWindowHandle.h"
#include "util/utMessageBox.h"
#include "util/utStringConv.h"

#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

using DbDialog = mcToolDatabaseDialog;

// The rows of the panel and their controls.
const std::vector<int> kNameRow{DbDialog::IdNameLabel, DbDialog::IdName};
const std::vector<int> kKindRow{DbDialog::IdKindLabel, DbDialog::IdKind};
// The bare numbers are controls of the layout that have no name in ControlId. Four of them, 1163
// here and 1165, 1166 and 1167 below, are looked up again in SetNumberRanges, where their text
// becomes the name of the field's range, so they must remain static texts.
const std::vector<int> kDiameterRow{1170, 1163, DbDialog::IdDiameter, DbDialog::IdUnits};
const std::vector<int> kAngleRow{DbDialog::IdAngleLabel, DbDialog::IdAngle, 1154, DbDialog::IdAngleSpin};
const std::vector<int> kSecondRow{DbDialog::IdSecondLabel, DbDialog::IdSecond, DbDialog::IdSecondUnit};
const std::vector<int> kToolNumberRow{1164, DbDialog::IdToolNumber, DbDialog::IdToolNumberSpin};
const std::vector<int> kStepoverRow{DbDialog::IdStepoverLabel, DbDialog::IdStepover, DbDialog::IdStepoverUnit, 1169, DbDialog::IdStepoverPercent,
                                    DbDialog::IdStepoverPercentSpin};
const std::vector<int> kClearRow{DbDialog::IdClearLabel, DbDialog::IdClearStepover, DbDialog::IdClearUnit, 1176, DbDialog::IdClearPercent, DbDialog::IdClearPercentSpin};
const std::vector<int> kStepdownRow{DbDialog::IdStepdownLabel, DbDialog::IdStepdown, DbDialog::IdStepdownUnit};
const std::vector<int> kSpindleRow{1172, 1165, DbDialog::IdSpindle, 1160};
const std::vector<int> kFeedRow{1166, DbDialog::IdFeed};
const std::vector<int> kPlungeRow{1167, DbDialog::IdPlunge};

// The editors that a read-only database or a locked entry disables (the notes stay).
const std::vector<int> kEditors{DbDialog::IdName, DbDialog::IdKind, DbDialog::IdDiameter, DbDialog::IdUnits, DbDialog::IdAngle, DbDialog::IdAngleSpin, DbDialog::IdSecond, DbDialog::IdToolNumber,
                                DbDialog::IdToolNumberSpin, DbDialog::IdStepover, DbDialog::IdStepoverPercent, DbDialog::IdStepoverPercentSpin,
                                DbDialog::IdClearStepover, DbDialog::IdClearPercent, DbDialog::IdClearPercentSpin, DbDialog::IdStepdown, DbDialog::IdSpindle, DbDialog::IdFeed,
                                DbDialog::IdPlunge, DbDialog::IdRateUnits, DbDialog::IdApply};
// The editors of the shape and stepping that a caller can lock in single-tool mode.
const std::vector<int> kGeometryEditors{DbDialog::IdDiameter, DbDialog::IdUnits, DbDialog::IdAngle, DbDialog::IdAngleSpin, DbDialog::IdSecond, DbDialog::IdStepdown, DbDialog::IdStepover,
                                        DbDialog::IdStepoverPercent, DbDialog::IdStepoverPercentSpin, DbDialog::IdClearStepover, DbDialog::IdClearPercent,
                                        DbDialog::IdClearPercentSpin};

// Returns a reference to one function shared by every dialog, so SetKeyState can replace the
// keyboard test. ApplyEdits calls it without checking it, so it must always hold something
// callable; calling an empty std::function throws.
mcToolDatabaseDialog::KeyState& Keys()
{
    static mcToolDatabaseDialog::KeyState keys = [] {
        return wxGetKeyState(WXK_SHIFT) && wxGetKeyState(WXK_CONTROL);
    };
    return keys;
}

}  // namespace

void mcToolDatabaseDialog::SetKeyState(KeyState keys) { Keys() = std::move(keys); }

// Unlike Keys(), this starts empty, so each caller tests it before calling it.
mcToolDatabaseDialog::ReasonShower& mcToolDatabaseDialog::Reasons()
{
    static ReasonShower shower;
    return shower;
}

void mcToolDatabaseDialog::SetReasonShower(ReasonShower shower) { Reasons() = std::move(shower); }

// Loading and showing an entry ---------------------------------------------------------------------

void mcToolDatabaseDialog::LoadEntry(const mcTool& entry)
{
    // In browse mode the entry itself is left out of the taken names and numbers, so its own name
    // does not count against it. A single tool has no list to compare with and gets an empty set.
    m_panel.LoadEntry(entry, m_working ? mcToolValuePanel::Taken{} : m_model.TakenNamesAndNumbers(&entry));
    // Only a form tool that has a profile refills the points. For any other entry the list stays
    // empty and PaintShape draws nothing.
    m_shape.clear();
    if (auto* form = dynamic_cast<const mcFormTool*>(&entry))
        if (const geSpanProfile* profile = form->GetProfile())
            profile->FlattenToPoints(m_shape, mcJobIsMetric() ? 0.00039370078740000005 : 0.01);
    if (wxWindow* shape = FindWindow(IdShape))
        shape->Refresh();
    m_rateMemory = m_panel.data.GetRateUnits();
    // The values go in before the rows are shown, and modified is cleared after both, so filling
    // the panel does not count as an edit.
    DoDataExchange(false);
    ShowEditorsForKind(m_panel.kind);
    m_panel.modified = false;
    const bool locked = m_model.IsReadOnly() || entry.IsLocked();
    EnableEditors(!locked);
    // This must follow EnableEditors, because IdApply is among kEditors: for an unlocked entry
    // that call has just enabled Apply, and with modified false this greys it again until
    // something is edited.
    SetApplyState();
    SetCommandButtons();
}

void mcToolDatabaseDialog::EnableEditors(bool enable)
{
    for (int id : kEditors)
        Enable(id, enable);
    // The kind needs editable geometry in both modes, while the rest of the geometry is locked
    // only for a single tool. Both steps come after the general loop because that loop would
    // enable the controls again.
    Enable(IdKind, enable && m_geometryEditable);
    if (m_working && !m_geometryEditable)
        for (int id : kGeometryEditors)
            Enable(id, false);
}

// Shows the rows that mcToolValuePanel::RowsForKind names for the kind, then sets the labels that
// vary with it. OnNewTool passes -1 while no kind is chosen. The panel's values are not touched,
// so the kind given here may differ from m_panel.kind until the caller changes that too.
void mcToolDatabaseDialog::ShowEditorsForKind(int kind)
{
    const mcToolValuePanel::Rows rows = mcToolValuePanel::RowsForKind(kind, m_stepdownShown);
    auto showRow = [this](const std::vector<int>& ids, bool show) {
        for (int id : ids)
            Show(id, show);
    };
    showRow(kNameRow, rows.name);
    // GetEditedKind reads the kind box only while it is shown, so in browse mode hiding this row
    // also makes the entry's own kind the one that is applied.
    showRow(kKindRow, rows.kind && !m_working);
    if (m_working)
        showRow(kKindRow, true);
    showRow(kDiameterRow, rows.diameter);
    showRow(kAngleRow, rows.angle);
    showRow(kSecondRow, rows.secondValue);
    showRow(kToolNumberRow, rows.toolNumber);
    showRow(kStepoverRow, rows.stepover);
    showRow(kClearRow, rows.clearance);
    showRow(kStepdownRow, rows.stepdown);
    showRow(kSpindleRow, rows.spindle);
    showRow(kFeedRow, rows.feed);
    showRow(kPlungeRow, rows.plunge);
    Show(1171, rows.stepover || rows.stepdown);
    Show(IdRateUnits, rows.feed || rows.plunge);
    Show(IdShape, rows.shapeButton);
    Show(IdApply, rows.apply && !m_working);
    auto label = [this](int id, unsigned textId) {
        // A text id of 0 leaves the label as it is.
        if (textId)
            if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(id)))
                t->SetLabel(wxString(utGetString(textId)));
    };
    label(IdAngleLabel, rows.angleLabel);
    label(IdSecondLabel, rows.secondLabel);
    label(IdStepoverLabel, rows.stepoverLabel);
    label(IdStepdownLabel, rows.stepdownLabel);
    // The ranges take their names from the labels, so they are set after the labels have changed.
    SetNumberRanges();
    Layout();
}

// Gives each number field its limits and the name it is reported under. Both can change, the
// limits with the units and the names with the kind, so ShowUnitLabels and ShowEditorsForKind each
// call this again. A percentage shares its row with a length, so it is named by a string of its
// own instead of the row's label.
void mcToolDatabaseDialog::SetNumberRanges()
{
    const bool metric = m_panel.data.IsInMM();
    auto named = [this](int labelId) {
        auto* t = dynamic_cast<wxStaticText*>(FindWindow(labelId));
        return t ? t->GetLabel().ToStdWstring() : std::wstring();
    };
    auto set = [this](int id, const utNumberRange& range) {
        if (auto* field = dynamic_cast<CCalcEdit*>(FindWindow(id)))
            field->SetNumberRange(range);
    };
    // Rates, speeds and percentages have no length unit; a percentage left empty is none.
    auto fromZero = [](const std::wstring& name, double high, bool emptyTaken) {
        // Starts from an open range and narrows it. The percentages get 0 to 100 and may be empty;
        // spindle, feed and plunge get 0 to utLargestPlainNumber and have emptyTaken false.
        utNumberRange r = utNumberRange::Any(name);
        r.low = 0.0;
        r.high = high;
        r.emptyTaken = emptyTaken;
        return r;
    };
    set(IdDiameter, utNumberRange::Size(named(1163), metric));
    set(IdAngle, utNumberRange::Angle(named(IdAngleLabel)));
    set(IdSecond, utNumberRange::Size(named(IdSecondLabel), metric, true));
    set(IdStepover, utNumberRange::Size(named(IdStepoverLabel), metric, true));
    set(IdClearStepover, utNumberRange::Size(named(IdClearLabel), metric, true));
    set(IdStepdown, utNumberRange::Size(named(IdStepdownLabel), metric, true));
    set(IdStepoverPercent, fromZero(utGetString(kStepoverPercentNameId), 100.0, true));
    set(IdClearPercent, fromZero(utGetString(kClearPercentNameId), 100.0, true));
    set(IdSpindle, fromZero(named(1165), utLargestPlainNumber, false));
    set(IdFeed, fromZero(named(1166), utLargestPlainNumber, false));
    set(IdPlunge, fromZero(named(1167), utLargestPlainNumber, false));
}

bool mcToolDatabaseDialog::RefusesTypedNumber()
{
    // An empty text means that every number field checked can take what it holds.
    const std::wstring problem = utCheckNumberFields(this);
    if (problem.empty())
        return false;
    if (Reasons())
        Reasons()(problem, true);
    wxBell();
    utMessageBox(utGetString(mcToolValuePanel::kHeadingId) + L"\n" + problem, MB_USERICON);
    return true;
}

void mcToolDatabaseDialog::ShowUnitLabels()
{
    const wxString unit(utGetString(m_panel.data.IsInMM() ? 125u : 126u));
    for (int id : {IdStepoverUnit, IdClearUnit, IdStepdownUnit, IdSecondUnit})
        if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(id)))
            t->SetLabel(unit);
    // The limits of the length fields depend on the units, so they change together with the unit
    // labels.
    SetNumberRanges();
}

void mcToolDatabaseDialog::ShowPercentages()
{
    // m_updating is a plain flag, not a count: it is false when this returns, whatever the caller
    // had set. DoDataExchange therefore finishes its own use of the flag before calling this.
    m_updating = true;
    auto percent = [this](int id, double value) {
        if (wxTextCtrl* e = Edit(id)) {
            // A percentage of zero or less is shown as an empty field, which the field's range
            // accepts. ChangeValue is used because it sends no text event.
            if (value > 0)
                utSetEditDouble(e, value, true, 1);
            else
                e->ChangeValue(wxEmptyString);
        }
    };
    percent(IdStepoverPercent, m_panel.StepoverPercent());
    percent(IdClearPercent, m_panel.ClearancePercent());
    m_updating = false;
}

void mcToolDatabaseDialog::DoDataExchange(bool save)
{
    mcToolData& d = m_panel.data;
    const bool metric = d.IsInMM();
    if (!save) {
        m_updating = true;
        // Lengths are passed with the entry's units and -1 for the decimals. Angle and rates have
        // no length unit, so they pass true and a fixed number of decimals: 3 for the angle, 2 for
        // the rates.
        auto put = [this](int id, double value, bool inMM, int decimals) {
            if (wxTextCtrl* e = Edit(id))
                utSetEditDouble(e, value, inMM, decimals);
        };
        put(IdAngle, m_panel.angle, true, 3);
        put(IdSecond, m_panel.secondValue, metric, -1);
        put(IdDiameter, d.GetToolDia(), metric, -1);
        put(IdStepover, d.GetStepover(), metric, -1);
        put(IdClearStepover, d.GetClearStepover(), metric, -1);
        // The stepdown field serves two values: for a diamond drag tool it holds the line width,
        // for other kinds the stepdown. The saving half below makes the same distinction.
        put(IdStepdown, m_panel.kind == mcToolDiamondDrag ? m_panel.lineWidth : d.GetStepdown(), metric, -1);
        put(IdFeed, d.GetFeedRate(), true, 2);
        put(IdPlunge, d.GetPlungeRate(), true, 2);
        if (wxTextCtrl* e = Edit(IdSpindle))
            utSetEditInt(e, d.GetSpindleSpeed());
        if (wxTextCtrl* e = Edit(IdToolNumber))
            utSetEditInt(e, d.GetToolNumber());
        if (wxChoice* c = Choice(IdKind)) {
            // Clearing the selection first means that a kind the box does not offer leaves nothing
            // selected, instead of the kind of the entry shown before. The items carry their kind
            // as client data, so their order in the box does not matter.
            c->SetSelection(wxNOT_FOUND);
            for (unsigned i = 0; i < c->GetCount(); ++i)
                if (reinterpret_cast<intptr_t>(c->GetClientData(i)) == m_panel.kind)
                    c->SetSelection(static_cast<int>(i));
        }
        // Stored units outside the box's six choices select the nearest end: 7 selects 5, and -1
        // selects 0.
        if (wxChoice* c = Choice(IdRateUnits))
            c->SetSelection(std::clamp(d.GetRateUnits(), 0, 5));
        if (wxChoice* c = Choice(IdUnits))
            c->SetSelection(metric ? 0 : 1);
        if (wxTextCtrl* e = Edit(IdName))
            e->ChangeValue(wxString(m_panel.name));
        if (wxTextCtrl* e = Edit(IdNotes))
            e->ChangeValue(wxString(d.GetNotes()));
        m_updating = false;
        ShowPercentages();
        ShowUnitLabels();
        Show(IdNameLabel, true);
        Show(IdName, true);
        return;
    }
    // ApplyEdits runs RefusesTypedNumber before this, so refused text in a shown field does not
    // get here. Fields of hidden rows are read too; that works because the loading half fills them
    // whether their row is shown or not. The percentages are not read, since the panel derives
    // them.
    auto get = [this](int id) { return utReadNumberField(this, id).value; };
    m_panel.angle = get(IdAngle);
    m_panel.secondValue = get(IdSecond);
    m_panel.lineWidth = get(IdStepdown);
    // A form tool's diameter is not taken from typed text: the field is rewritten from the data
    // first, so the read that follows gets the stored value back. The two steps must stay in this
    // order.
    if (m_panel.kind == mcToolForm && Edit(IdDiameter))
        utSetEditDouble(Edit(IdDiameter), d.GetToolDia(), metric, -1);
    d.SetToolDia(get(IdDiameter));
    // For a diamond drag tool the field holds the line width, already stored above; writing it
    // here as well would overwrite the tool's stepdown.
    if (m_panel.kind != mcToolDiamondDrag)
        d.SetStepdown(get(IdStepdown));
    d.SetStepover(get(IdStepover));
    d.SetClearStepover(get(IdClearStepover));
    d.SetFeedRate(get(IdFeed));
    d.SetPlungeRate(get(IdPlunge));
    if (Edit(IdSpindle))
        d.SetSpindleSpeed(utGetEditInt(Edit(IdSpindle)));
    if (Edit(IdToolNumber))
        d.SetToolNumber(utGetEditInt(Edit(IdToolNumber)));
    // With nothing selected, the data keeps its rate units and m_rateMemory stays as it was.
    if (wxChoice* c = Choice(IdRateUnits); c && c->GetSelection() >= 0) {
        d.SetRateUnits(c->GetSelection());
        m_rateMemory = c->GetSelection();
    }
    if (wxChoice* c = Choice(IdUnits))
        d.SetInMM(c->GetSelection() == 0);
    if (wxTextCtrl* e = Edit(IdName))
        m_panel.name = e->GetValue().ToStdWstring();
    // The kind is replaced only after the number fields are read, because the tests above depend
    // on the kind the panel already held.
    m_panel.kind = GetEditedKind();
    if (wxTextCtrl* e = Edit(IdNotes))
        d.SetNotes(e->GetValue().ToStdWstring());
}

// The kind comes from one of three places: the working tool in single-tool mode, whatever the box
// shows; the current entry while the box is hidden, as when its row is not shown; otherwise the
// box's selection. -1 means there is no entry or no selection.
int mcToolDatabaseDialog::GetEditedKind() const
{
    if (m_working)
        return m_working->GetKind();
    wxChoice* box = Choice(IdKind);
    if (!box || !box->IsShown()) {
        const mcTool* entry = m_current >= 0 ? m_model.At(static_cast<size_t>(m_current)) : nullptr;
        if (entry && IsGroupStart(entry))
            return mcToolGroupStart;
        return entry ? entry->GetKind() : -1;
    }
    const int selection = box->GetSelection();
    return selection == wxNOT_FOUND ? -1 : static_cast<int>(reinterpret_cast<intptr_t>(box->GetClientData(selection)));
}

void mcToolDatabaseDialog::OnKindChanged()
{
    const int kind = GetEditedKind();
    // The ranges set in this call still use the old units. Once ChangeKind has brought in the new
    // values, DoDataExchange(false) sets them again through ShowUnitLabels, by then under the new
    // labels.
    ShowEditorsForKind(kind);
    // The outline belongs to the entry that was loaded, and a change of kind brings no profile
    // with it.
    m_shape.clear();
    m_panel.ChangeKind(kind);
    // The kind's values come in their own rate units: a later change of the rate box converts
    // from those, not from the units of the entry shown before.
    m_rateMemory = m_panel.data.GetRateUnits();
    m_updating = true;
    DoDataExchange(false);
    m_updating = false;
    // Set after the exchange, since the new kind's values are not in the list until Apply.
    m_panel.modified = true;
    SetApplyState();
}


void mcToolDatabaseDialog::SetApplyState()
{
    const bool kindChosen = Choice(IdKind) && Choice(IdKind)->GetSelection() != wxNOT_FOUND;
    // A new tool needs its kind: Apply without one would build nothing.
    const bool entry = m_current >= 0 && !(m_panel.newTool && !m_working);
    // A number a shown field cannot take greys Apply too, its reason in the status bar.
    const std::wstring refused = utCheckNumberFields(this);
    // The first alternative covers an existing entry whose kind the box does not offer; the second
    // covers a new tool once its kind is chosen.
    Enable(IdApply, m_panel.modified && (entry || kindChosen) && !m_model.IsReadOnly() && refused.empty());
    // The shower is also called when a reason was showing before, to take it back. With 300 typed
    // as a percentage the reason is sent; after a correction to 30 one empty text is sent and the
    // flag falls; further calls then send nothing and leave the status bar alone.
    if ((!refused.empty() || m_numberReasonShown) && Reasons())
        Reasons()(refused, false);
    m_numberReasonShown = !refused.empty();
}


// Prepares the panel only; the list gains nothing until ApplyEdits. m_current stays on the old
// entry, which ApplyEdits then uses as the reference for inserting the new tool. The kind is left
// open, and choosing one runs OnKindChanged, which fills the fields.
void mcToolDatabaseDialog::OnNewTool()
{
    m_panel.NewTool(mcJobIsMetric(), m_model.TakenNamesAndNumbers());
    ShowEditorsForKind(-1);
    if (wxChoice* c = Choice(IdKind))
        c->SetSelection(wxNOT_FOUND);
    if (wxChoice* c = Choice(IdUnits))
        c->SetSelection(mcJobIsMetric() ? 0 : 1);
    if (wxTextCtrl* e = Edit(IdName))
        e->ChangeValue(wxEmptyString);
    ShowUnitLabels();
    SetApplyState();
}


// Checks the fields, reads them into the panel, builds a tool from the panel and only then changes
// the working copy or the list. Every return of false comes before such a change, though after the
// exchange the panel already holds what was typed. OnApply passes false, so a kind outside the
// allowed ones can still be stored in the database.
bool mcToolDatabaseDialog::ApplyEdits(bool checkAllowed)
{
    if (RefusesTypedNumber())
        return false;
    DoDataExchange(true);
    const bool allowed = !checkAllowed || m_allowed.empty() || IsAllowed(m_panel.kind);
    const mcTool* original = m_working ? m_working.get()
                             : m_current >= 0 ? m_model.At(static_cast<size_t>(m_current)) : nullptr;
    // Groups may share names, and a single tool has no list to compare with. A new tool is
    // compared with all tools, an edited one with all but itself, so keeping its name is accepted.
    if (!m_working && m_panel.kind != mcToolGroupStart &&
        RefusesTakenName(m_panel.name, m_panel.newTool ? nullptr : original))
        return false;
    std::unique_ptr<mcTool> tool =
        m_panel.BuildTool(original, !m_working || m_stepdownShown, Keys()(), allowed, m_disallowedText);
    if (!tool)
        return false;
    // Done only after BuildTool has succeeded, so refused values do not become the kind's
    // defaults.
    m_panel.SaveKindDefaults();
    if (m_working) {
        m_working = std::move(tool);
        m_panel.modified = false;
        return true;
    }
    int select = -1;
    std::unique_ptr<mcTool> replaced;
    if (m_panel.newTool) {
        // Without a current entry the reference is null, and Insert is told so by its last
        // argument. A negative result means nothing was inserted.
        const mcTool* reference = m_current >= 0 ? m_model.At(static_cast<size_t>(m_current)) : nullptr;
        mcToolList one;
        one.push_back(std::move(tool));
        select = m_model.Insert(std::move(one), reference, reference != nullptr);
        if (select < 0)
            return false;
    } else {
        if (m_current < 0)
            return false;
        mcTool* entry = m_model.At(static_cast<size_t>(m_current));
        // A group is changed in place and the tool built above is dropped, so the start marker
        // remains the same object in the list.
        if (IsGroupStart(entry)) {
            std::wstring name = m_panel.name;
            // Trims blanks and tabs: "  Mills " becomes "Mills". For a text of blanks only, the
            // first erase removes everything; the second search then returns npos, which plus 1
            // wraps to 0, and erasing from 0 in an empty string is valid.
            name.erase(0, name.find_first_not_of(L" \t"));
            name.erase(name.find_last_not_of(L" \t") + 1);
            entry->SetName(name);
            entry->SetNotes(m_panel.data.GetNotes());
        } else {
            // The built tool takes the place of the old entry, so it also takes over its group
            // path.
            tool->GetToolData().SetGroupPath(entry->GetToolData().GetGroupPath());
            // An edited tool is still that tool: a form holding a copy of it finds it again.
            tool->SetUuid(entry->GetUuid());
            // The replaced entry lives until the tree has been rebuilt without it.
            replaced = std::move(m_model.Entries()[static_cast<size_t>(m_current)]);
            m_model.Entries()[static_cast<size_t>(m_current)] = std::move(tool);
        }
        select = m_current;
    }
    m_panel.modified = false;
    m_panel.newTool = false;
    // Group paths follow from the list, so they are brought up to date before the tree is built
    // and the file is written.
    mcToolDatabaseFile::UpdateGroupPaths(m_model.Entries());
    BuildTree();
    // The rebuilt tree has new items, so the entry is found again by its index: the same one after
    // an edit, the one Insert returned for a new tool.
    m_current = select;
    SelectEntry(static_cast<size_t>(select));
    SetApplyState();
    // Applied means kept: the database holds the list as it now is, whether the dialog is then
    // closed with OK or Cancel. A failed write has said so; OK tries again.
    m_model.Save(m_path, utHandleOf(this));
    return true;
}

bool mcToolDatabaseDialog::OnApply() { return ApplyEdits(false); }

bool mcToolDatabaseDialog::RefusesTakenName(const std::wstring& name, const mcTool* entry)
{
    // A name whose key is empty is never reported as taken, so it passes here.
    if (utNameKey(name).empty() || !mcToolListModel::IsNameTaken(name, m_model.TakenNamesAndNumbers(entry).names))
        return false;
    // Trimmed only for the message; the caller's text stays as typed.
    std::wstring shown = name;
    shown.erase(0, shown.find_first_not_of(L" \t"));
    shown.erase(shown.find_last_not_of(L" \t") + 1);
    utMessageBox(utGetString(mcToolValuePanel::kHeadingId) + L"\n" + mcTool::FormatText(kNameTakenId, {shown}),
                 MB_USERICON);
    return true;
}


// Lasts only until the next EnableEditors(true), which enables these controls again unless a
// single tool has its geometry locked.
void mcToolDatabaseDialog::DisableGeometryEditors()
{
    for (int id : kGeometryEditors)
        Enable(id, false);
}

// Draws the half-profile and its mirror image about the vertical axis, scaled to fit inside a
// one-pixel border. For a 102 by 52 area and a profile from (0,0) to (1,1), w is 2 and h is 1, so
// s is 50 and x0 is 51; the point (1,0) lands at x 101, its mirror at x 1, both at y 49.
void mcToolDatabaseDialog::PaintShape(wxDC& dc)
{
    if (m_shape.size() < 2)
        return;
    const wxSize size = dc.GetSize();
    const double wd = size.x - 2, hd = size.y - 2;
    geBox2 box;
    for (const gePoint2& p : m_shape)
        box.AddPoint(p);
    // Points are measured from the axis at x = 0, so a profile that starts there is twice as wide
    // when mirrored. A flat outline is left undrawn, as the scale below divides by both sizes.
    const double w = 2 * box.GetWidth(), h = box.GetHeight();
    if (w <= 0 || h <= 0)
        return;
    const double s = std::min(hd / h, wd / w);
    const int x0 = 1 + static_cast<int>(wd / 2);
    // The margin that centres the outline when the width limits the scale: with hd 50 and a scaled
    // height of 30 it is 10.
    const int y0 = static_cast<int>((hd - h * s) / 2);
    dc.SetPen(wxPen(wxColour(0x14, 0x14, 0x14)));
    for (int mirror : {1, -1}) {
        std::vector<wxPoint> points;
        // Device y grows downward, so y is flipped and counted from the profile's lowest point. x
        // is not shifted, because x = 0 must stay on the axis for the halves to meet.
        for (const gePoint2& p : m_shape)
            points.emplace_back(static_cast<int>(x0 + mirror * s * p.x + 0.5),
                                static_cast<int>(1 + hd - (y0 + s * (p.y - box.minY) + 0.5) - 1));
        dc.DrawLines(static_cast<int>(points.size()), points.data());
    }
}
