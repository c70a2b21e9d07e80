/*
 * Runs the form that makes or edits a text block, either fitted into a box or set at an anchor
 * with a given height. ShowControls copies the settings to the controls and TakeControls copies
 * them back; Apply then builds a block from the settings and puts it into the drawing with its
 * undo states. The GUID of the last text, kept in Run, decides whether Apply replaces a block or
 * adds one. Start is called after construction: it fills the single-line font list and takes the
 * layout box from the selection or the material.
 */
#include "forms/uiTextAutoLayoutForm.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <memory>

#include "document/BramlexCadDoc.h"
#include "document/bcdFormatText.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadView.h"
#include "document/uiFormShell.h"
#include "platform/vcKeyState.h"
#include "text/txtBramlexFontInfoList.h"
#include "text/windows/txtBlock.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"
#include "util/utNumberFormat.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"

namespace {
constexpr unsigned StyleNotice = 128;
constexpr double inchesPerMillimetre = 0.03937007874;

bool JobMetric()
{
    return GetAppServices().IsJobMetric();
}

txtBlock* AsTextBlock(vcCadObject* object)
{
    return dynamic_cast<txtBlock*>(object);
}

// The single selected object when it is a text block.
txtBlock* SelectedTextBlock(BramlexCadDoc* doc)
{
    if (!doc || doc->GetSelectionList().GetCount() != 1)
        return nullptr;
    return AsTextBlock(doc->GetSelectionList().GetHead());
}

// The message that names why no text was made.
std::wstring FailureText(txtAutoLayoutSettings::Failure why, const std::wstring& font)
{
    using Failure = txtAutoLayoutSettings::Failure;
    // Stays 0 for a cause without a message of its own; the answer is then the plain failure text.
    unsigned id = 0;
    switch (why) {
    case Failure::noFont: id = uiTextAutoLayoutForm::IdsNoFont; break;
    case Failure::fontNotLoaded: id = uiTextAutoLayoutForm::IdsFontNotLoaded; break;
    case Failure::noGlyphs: id = uiTextAutoLayoutForm::IdsNoGlyphs; break;
    case Failure::noBox: id = uiTextAutoLayoutForm::IdsNoBox; break;
    case Failure::noHeightOrAnchor: id = uiTextAutoLayoutForm::IdsNoHeight; break;
    default: break;
    }
    std::wstring text;
    // These two messages name the font and so need formatting. If the format cannot be loaded, the
    // text stays empty and only the plain failure is shown.
    if (id == uiTextAutoLayoutForm::IdsFontNotLoaded || id == uiTextAutoLayoutForm::IdsNoGlyphs) {
        std::wstring format;
        if (utLoadFormatString(id, "%ls", format))
            text = bcdFormatText(format, font.c_str());
    } else if (id != 0) {
        text = utGetString(id);
    }
    // The cause follows the plain failure.
    const std::wstring failed = uiTextAutoLayoutForm::FailedText;
    return text.empty() ? failed : failed + L": " + text;
}

UUID NilUuid()
{
    UUID nil;
    utCreateNilUuid(nil);
    return nil;
}

bool IndexInRange(int value, int count)
{
    return value >= 0 && value < count;
}
}  // namespace

// Finds the first face that begins with the name, ignoring case: "ari" finds "Arial", but "Arial
// Black" does not find "Arial". The order of the list decides between several matches. An empty
// name answers -1, since it would otherwise match the first face.
int uiFindFacePrefix(const std::vector<std::wstring>& faces, const std::wstring& name)
{
    if (name.empty())
        return -1;
    for (size_t i = 0; i < faces.size(); ++i) {
        const std::wstring& face = faces[i];
        if (face.size() < name.size())
            continue;
        bool same = true;
        for (size_t k = 0; k < name.size() && same; ++k)
            same = std::towlower(face[k]) == std::towlower(name[k]);
        if (same)
            return static_cast<int>(i);
    }
    return -1;
}

// A single static value serves all forms of this class, so the font indices, the last text and the
// missing-font switch outlive the form that set them.
uiTextAutoLayoutForm::RunValues& uiTextAutoLayoutForm::Run()
{
    static RunValues values{NilUuid(), -1, -1, true};
    return values;
}

// Turns a justification into the position of its radio button, which is also what the profile
// stores. JustificationFromRadio is the inverse; in both, an unknown value falls back to left.
int uiTextAutoLayoutForm::RadioFromJustification(int justification)
{
    switch (justification) {
    case txtAutoLayoutSettings::centred: return 1;
    case txtAutoLayoutSettings::right: return 2;
    default: return 0;
    }
}

int uiTextAutoLayoutForm::JustificationFromRadio(int radio)
{
    switch (radio) {
    case 1: return txtAutoLayoutSettings::centred;
    case 2: return txtAutoLayoutSettings::right;
    default: return txtAutoLayoutSettings::left;
    }
}

uiTextAutoLayoutForm::uiTextAutoLayoutForm(BramlexCadDoc& job, bool autoLayout)
    : uiDrawingPanelPresenter(L"CreateText", &job), m_autoLayout(autoLayout)
{
    // The starting height and width, in the job's own unit: 12 for a metric job, otherwise 1.
    const double size = JobMetric() ? 12.0 : 1.0;
    settings.useTrueType = true;
    settings.bold = settings.italic = false;
    settings.justification = txtAutoLayoutSettings::left;
    settings.marginType = 1;
    settings.verticalConstraint = settings.horizontalConstraint = 0;
    settings.anchor = gePoint2(0.0, 0.0);
    settings.height = settings.width = size;
    settings.autoLayout = autoLayout;
    // Comes after the defaults above because a value missing from the profile keeps the one
    // already set.
    LoadSettingsFromRegistry();
    // Forgets the text of an earlier form, so that Apply adds a new block unless a selected one is
    // read first.
    Run().lastText = NilUuid();
    SetFullHeight(true);
    // A text form this one replaces must not be closed by its text tool going away: it leaves
    // with the toolbox.
    if (vcGetDrawingFormAs<vcTextAutoLayoutFormOps>())
        vcSetDrawingForm(nullptr);
    if (BramlexCadDoc* doc = GetDoc()) {
        doc->ActivateSelectTool(true, false);
        Attach(&doc->GetSelectionList());
    }
    vcSetDrawingForm(this);
    ShowControls();
}

uiTextAutoLayoutForm::~uiTextAutoLayoutForm()
{
    // No longer the form the text tool asks before the tool is put away; a form that took this
    // one's place keeps its tool.
    const bool current = vcGetDrawingForm() == this;
    if (current)
        vcSetDrawingForm(nullptr);
    // Set before the tool is switched, so that a call to Close arriving during the switch returns
    // at once.
    m_closing = true;
    BramlexCadDoc* doc = GetDoc();
    if (doc && (current || !vcGetDrawingForm()) && doc->IsToolActive(L"vcTxtEntryTool"))
        doc->ActivateSelectTool(false, false);
    Detach();
}

// Decides which kind of form to open. A single selected text block outweighs the command: the auto
// layout command on a block set at an anchor still answers false. Without such a block the command
// decides.
bool uiTextAutoLayoutForm::OpensAutoLayout(BramlexCadDoc& job, int commandId)
{
    bool automatic = commandId == CmdAutoLayoutText;
    bool blockAutomatic = false;
    if (IsSelectedTextAutoLayout(&job, &blockAutomatic))
        automatic = blockAutomatic;
    return automatic;
}

void uiTextAutoLayoutForm::SetView(uiTextFormView* view)
{
    // Kept besides the base class's pointer because ShowText and ShowFontLists are called through
    // this type.
    m_textView = view;
    uiDrawingPanelPresenter::SetView(view);
}

void uiTextAutoLayoutForm::ShowText() const
{
    if (m_textView)
        m_textView->ShowText();
}

void uiTextAutoLayoutForm::LoadSettingsFromRegistry()
{
    const std::wstring& section = GetSection();
    settings.fontName = utGetProfileString(section, L"FontName", settings.fontName);
    Run().trueTypeIndex = ReadInt(L"FontIndex", Run().trueTypeIndex);
    Run().singleLineIndex = ReadInt(L"BramlexFontIndex", Run().singleLineIndex);
    const int radio = ReadInt(L"Justification", RadioFromJustification(settings.justification));
    // A stored position outside 0 to 2 is not trusted: 5 gives left here, and the spacing below
    // falls back to 1.
    settings.justification = IndexInRange(radio, 3) ? JustificationFromRadio(radio) : txtAutoLayoutSettings::left;
    const int spacing = ReadInt(L"Spacing", settings.marginType);
    settings.marginType = IndexInRange(spacing, 3) ? spacing : 1;
    // Only the anchored form keeps a height in the profile; with auto layout Start takes it from
    // the box.
    if (!m_autoLayout)
        settings.height = ReadDouble(L"TextHeight", settings.height);
}

void uiTextAutoLayoutForm::SaveSettingsToRegistry() const
{
    const std::wstring& section = GetSection();
    utWriteProfileString(section, L"FontName", settings.fontName);
    WriteInt(L"FontIndex", Run().trueTypeIndex);
    WriteInt(L"BramlexFontIndex", Run().singleLineIndex);
    utWriteProfileBool(section, L"FontBold", settings.bold);
    utWriteProfileBool(section, L"FontItalic", settings.italic);
    WriteInt(L"Justification", RadioFromJustification(settings.justification));
    WriteInt(L"Spacing", settings.marginType);
    if (!m_autoLayout)
        WriteDouble(L"TextHeight", settings.height);
}

// Copies the settings to the controls and shows them. Fields of the other mode are left alone, and
// so are the anchor fields while the anchor is unset. The font items are not set here but in
// SelectTrueTypeFont and SelectSingleLineFont.
void uiTextAutoLayoutForm::ShowControls()
{
    Controls& c = controls;
    c.useTrueType = settings.useTrueType;
    c.bold = settings.bold;
    c.italic = settings.italic;
    c.justifyRadio = RadioFromJustification(settings.justification);
    c.height = settings.height;
    c.spacingRadio = settings.marginType;
    if (m_autoLayout) {
        c.width = settings.width;
        c.horizontalItem = settings.horizontalConstraint;
        c.verticalItem = settings.verticalConstraint;
    } else if (!settings.anchor.IsUnset()) {
        c.anchorX = settings.anchor.x;
        c.anchorY = settings.anchor.y;
    }
    ShowValues();
}

// Reads the form back into the settings, the reverse of ShowControls. Whether the font is TrueType
// is not taken from the controls, because SetUseTrueType has already put it into the settings.
void uiTextAutoLayoutForm::TakeControls()
{
    ReadControls();
    const Controls& c = controls;
    settings.bold = c.bold;
    settings.italic = c.italic;
    settings.height = c.height;
    if (settings.useTrueType) {
        // Without a valid item the name is cleared and the index becomes -1, so the settings do
        // not go on naming a font the list no longer shows.
        const bool valid = IndexInRange(c.trueTypeItem, static_cast<int>(trueTypeFaces.size()));
        settings.fontName = valid ? trueTypeFaces[static_cast<size_t>(c.trueTypeItem)] : std::wstring();
        Run().trueTypeIndex = valid ? c.trueTypeItem : -1;
    } else {
        const bool valid = IndexInRange(c.singleLineItem, static_cast<int>(singleLineFaces.size()));
        settings.fontName = valid ? singleLineFaces[static_cast<size_t>(c.singleLineItem)] : std::wstring();
        Run().singleLineIndex = valid ? c.singleLineItem : -1;
    }
    settings.justification = JustificationFromRadio(c.justifyRadio);
    settings.marginType = IndexInRange(c.spacingRadio, 3) ? c.spacingRadio : 1;
    if (!m_autoLayout) {
        settings.anchor = gePoint2(c.anchorX, c.anchorY);
        return;
    }
    settings.width = c.width;
    // The box is resized about its centre: one from (0, 0) to (10, 4), given width 6 and height 2,
    // becomes (2, 1) to (8, 3). An empty box is built around the origin, and a size that is not
    // positive leaves the box as it was.
    if (settings.width > 0.0 && settings.height > 0.0) {
        const gePoint2 centre = settings.textBox.IsEmpty() ? gePoint2(0.0, 0.0) : settings.textBox.GetCentre();
        const gePoint2 half(settings.width / 2.0, settings.height / 2.0);
        settings.textBox = geBox2(centre - half, centre + half);
    }
    settings.horizontalConstraint = IndexInRange(c.horizontalItem, 4) ? c.horizontalItem : 0;
    settings.verticalConstraint = IndexInRange(c.verticalItem, 3) ? c.verticalItem : 0;
}

// Auto layout asks only for a text, since its size comes from the box; an anchored text needs a
// positive height as well.
bool uiTextAutoLayoutForm::IsApplyEnabled() const
{
    return !controls.text.empty() && (m_autoLayout || controls.height > 0.0);
}

std::wstring uiTextAutoLayoutForm::GetProblem() const
{
    // An empty text disables Apply without any explanation; a message is given only when the
    // height alone stands in the way.
    if (m_autoLayout || controls.text.empty() || controls.height > 0.0)
        return {};
    return utGetString(IdsHeightNotPositive);
}

// Asks before making a text far larger than the material, and answers true when there is nothing
// to ask: no document, no material, or a size of at most HugeTextFactor times the material's
// longer side.
bool uiTextAutoLayoutForm::ConfirmHeight() const
{
    BramlexCadDoc* doc = GetDoc();
    if (!doc)
        return true;
    const geBox2 material = doc->GetMaterialBounds();
    const double side = std::max(material.GetWidth(), material.GetHeight());
    const double size = m_autoLayout ? std::max(settings.width, settings.height) : settings.height;
    // The comparisons are negated so that a NaN, which fails every comparison, also ends here
    // without a question.
    if (material.IsEmpty() || !(side > 0.0) || !(size > HugeTextFactor * side))
        return true;
    std::wstring format;
    // If the format cannot be loaded, the same question is asked by its id, without the figures.
    if (!utLoadFormatString(IdsHugeText, "%ls%ls%ls%ls%ls", format))
        return utMessageBoxId(IdsHugeText, MB_YESNO | MB_ICONQUESTION) == IDYES;
    const int decimals = GetDecimals();
    const std::wstring unit = utGetString(GetUnitLabelId());
    const std::wstring high = utFormatDouble(size, 1, decimals, 0);
    const std::wstring wide = utFormatDouble(material.GetWidth(), 1, decimals, 0);
    const std::wstring deep = utFormatDouble(material.GetHeight(), 1, decimals, 0);
    // The arguments must match the five string places of the format in number and order; the unit
    // goes in twice, after the height and after the material's two sides.
    const std::wstring question = bcdFormatText(format, high.c_str(), unit.c_str(), wide.c_str(), deep.c_str(), unit.c_str());
    return utMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void uiTextAutoLayoutForm::Start()
{
    // Holding Ctrl while the form starts silences the missing-font notice, for later forms too,
    // because the flag lives in Run.
    if (vcIsKeyDown(VK_CONTROL))
        Run().warnMissingFont = false;
    BramlexCadDoc* doc = GetDoc();
    if (doc)
        doc->ActivateTool(L"vcTxtEntryTool");
    // The list has to be filled before a selected block is read below, since ShowSettings looks
    // its font up there.
    singleLineFaces.clear();
    for (const auto& entry : txtBramlexFontInfoList::Installed().GetEntries())
        if (entry->kind != 0)
            singleLineFaces.push_back(entry->name);
    if (m_textView)
        m_textView->ShowFontLists();
    if (doc) {
        const geBox2 selected = doc->GetSelectionList().GetBounds();
        // The starting box; a selected text block that can be read may replace it below.
        settings.textBox = selected.IsEmpty() ? doc->GetMaterialBounds() : selected;
        if (txtBlock* block = SelectedTextBlock(doc); block && IsSelectedTextAutoLayout(doc, nullptr)) {
            std::wstring text = controls.text;
            if (ReadTextBlockSettings(block, settings, text)) {
                // The block's stored mode must not switch this form, whose controls and checks go
                // by m_autoLayout.
                settings.autoLayout = m_autoLayout;
                ShowSettings(text);
            }
        }
    }
    if (settings.useTrueType)
        SelectTrueTypeFont();
    else
        SelectSingleLineFont();
    // Done after the block has been read, so the size shown matches the final box, whichever
    // source it came from.
    if (m_autoLayout) {
        settings.width = settings.textBox.GetWidth();
        settings.height = settings.textBox.GetHeight();
    }
    ShowControls();
    RefreshControls();
}

// Answers whether exactly one text block is selected; its mode goes out through the pointer, which
// may be null and is left untouched when the answer is false. Stored settings that cannot be
// loaded count as auto layout.
bool uiTextAutoLayoutForm::IsSelectedTextAutoLayout(BramlexCadDoc* job, bool* automatic)
{
    txtBlock* block = SelectedTextBlock(job);
    if (!block)
        return false;
    if (automatic) {
        if (txtAutoLayoutSettings::HasStoredSettings(block)) {
            txtAutoLayoutSettings stored;
            std::wstring text;
            *automatic = stored.Load(block, text, JobMetric()) ? stored.autoLayout : true;
        } else {
            *automatic = block->GetParameterBool(L"altdAutoLayout", true, true);
        }
    }
    return true;
}

// Reads a block's settings and text, from its stored settings or, without those, from the older
// parameters. On success the block becomes the last text, which the next Apply replaces. That GUID
// is cleared first, so after a failed read Apply adds a block instead of overwriting one the form
// does not show.
bool uiTextAutoLayoutForm::ReadTextBlockSettings(vcCadObject* object, txtAutoLayoutSettings& into, std::wstring& text)
{
    Run().lastText = NilUuid();
    txtBlock* block = AsTextBlock(object);
    if (!block)
        return false;
    if (!txtAutoLayoutSettings::HasStoredSettings(block))
        return ReadOlderParameters(*block, into, text);
    if (!into.Load(block, text, JobMetric()))
        return false;
    Run().lastText = block->GetGuid();
    // The stored box, anchor and height do not include the block's transform, so it is applied to
    // them here; otherwise a moved text would be made again at its old place.
    if (!block->HasTransform())
        return true;
    const geMatrix3& m = block->GetTransformMatrix();
    if (into.autoLayout) {
        if (!into.textBox.IsEmpty())
            into.textBox = geBox2(m.TransformXY(into.textBox.Min()), m.TransformXY(into.textBox.Max()));
    } else if (!into.anchor.IsUnset()) {
        into.anchor = m.TransformXY(into.anchor);
        // The new height is the distance between the images of (0, 0) and (0, height). Any shift
        // cancels out: height 10 under a scale of 2 gives 20.
        const gePoint2 top = m.TransformXY(gePoint2(0.0, into.height));
        const gePoint2 origin = m.TransformXY(gePoint2(0.0, 0.0));
        const double height = std::hypot(top.x - origin.x, top.y - origin.y);
        // A transform that flattens the text to nothing keeps the stored height.
        if (height > 0.0)
            into.height = height;
    }
    return true;
}

// Reads the separate parameters of a block that has no stored settings. A missing value mostly
// falls back to what the settings already hold, and the radio positions are checked before use.
bool uiTextAutoLayoutForm::ReadOlderParameters(txtBlock& block, txtAutoLayoutSettings& into, std::wstring& text) const
{
    const bool metric = JobMetric();
    into.autoLayout = block.GetParameterBool(L"altdAutoLayout", true, true);
    const bool storedMetric = block.GetParameterBool(L"altdUnitsInMM", metric, true);
    // Brings stored lengths into the job's unit: 25.4 mm becomes 1 in an inch job, 2 inches become
    // 50.8 in a metric one, and equal units stay as they are.
    const double k = storedMetric == metric ? 1.0 : storedMetric ? inchesPerMillimetre : 25.4;
    const int radio = block.GetParameterInt(L"altdJustifyRadioIndex", RadioFromJustification(into.justification));
    into.justification = JustificationFromRadio(radio);
    const std::wstring font = block.GetParameterString(L"altdFontName", into.fontName);
    // Only a name that is not empty changes the font, and its kind is read together with it.
    if (!font.empty()) {
        into.fontName = font;
        into.useTrueType = block.GetParameterBool(L"altdIsTrueTypeFont", true, true);
    }
    into.bold = block.GetParameterBool(L"altdFontBold", false);
    into.italic = block.GetParameterBool(L"altdFontItalic", false);
    text = block.GetParameterString(L"altdText", text);
    const bool transformed = block.HasTransform();
    const geMatrix3& m = block.GetTransformMatrix();
    // Callers scale by k first and transform afterwards, so the shift in the matrix is not scaled.
    auto place = [&](gePoint2 p) { return transformed ? m.TransformXY(p) : p; };
    if (into.autoLayout) {
        const int spacing = block.GetParameterInt(L"altdSpacingRadioIndex", into.marginType);
        into.marginType = IndexInRange(spacing, 3) ? spacing : 1;
        const int vertical = block.GetParameterInt(L"altdVerticalRadioIndex", into.verticalConstraint);
        into.verticalConstraint = IndexInRange(vertical, 3) ? vertical : 0;
        const int horizontal = block.GetParameterInt(L"altdHorizontalRadioIndex", into.horizontalConstraint);
        into.horizontalConstraint = IndexInRange(horizontal, 4) ? horizontal : 0;
        const gePoint2 corners[2] = {
            {block.GetParameterDouble(L"altdTextBoxBLC_X", geUnset), block.GetParameterDouble(L"altdTextBoxBLC_Y", geUnset)},
            {block.GetParameterDouble(L"altdTextBoxTRC_X", geUnset), block.GetParameterDouble(L"altdTextBoxTRC_Y", geUnset)}};
        // A corner without stored coordinates stays unset and is skipped; with neither corner the
        // box stays empty.
        geBox2 box;
        for (const gePoint2& corner : corners)
            if (!corner.IsUnset())
                box.AddPoint(place(gePoint2(corner.x * k, corner.y * k)));
        into.textBox = box;
        into.width = box.GetWidth();
        into.height = box.GetHeight();
    } else {
        const gePoint2 anchor(block.GetParameterDouble(L"altdAnchorPoint_X", 0.0, true),
                              block.GetParameterDouble(L"altdAnchorPoint_y", 0.0, true));
        into.anchor = place(gePoint2(anchor.x * k, anchor.y * k));
        into.height = block.GetParameterDouble(L"altdTextHeight", into.height, true) * k;
    }
    Run().lastText = block.GetGuid();
    return true;
}

// Picks the list item for the font. A font name goes before the remembered index, which counts
// only when the name is empty.
void uiTextAutoLayoutForm::SelectTrueTypeFont()
{
    RunValues& run = Run();
    int index = run.trueTypeIndex;
    if (!settings.fontName.empty()) {
        const int found = uiFindFacePrefix(trueTypeFaces, settings.fontName);
        if (found >= 0) {
            index = found;
        } else {
            // The notice is for a name that neither list knows. After a switch from single-line
            // fonts the settings still hold a name of that kind, which is no missing font.
            // Clearing the name keeps the next call from warning again.
            if (run.warnMissingFont && uiFindFacePrefix(singleLineFaces, settings.fontName) < 0) {
                std::wstring format;
                if (utLoadFormatString(IdsFontMissing, "%ls", format))
                    utMessageBox(bcdFormatText(format, settings.fontName.c_str()), StyleNotice);
                else
                    utMessageBoxId(IdsFontMissing, StyleNotice);
                settings.fontName.clear();
            }
            index = FallbackTrueTypeIndex();
        }
        run.trueTypeIndex = index;
    }
    // A remembered index may come from a longer list: 40 with only 30 faces goes to the fallback.
    if (!IndexInRange(index, static_cast<int>(trueTypeFaces.size())))
        index = FallbackTrueTypeIndex();
    controls.trueTypeItem = index;
    ShowValues();
}

// Tries TrueTypeFallback, then the default face, then the first face; the answer is -1 only when
// the list is empty.
int uiTextAutoLayoutForm::FallbackTrueTypeIndex() const
{
    int index = uiFindFacePrefix(trueTypeFaces, TrueTypeFallback);
    if (index < 0)
        index = uiFindFacePrefix(trueTypeFaces, m_defaultFace);
    if (index < 0 && !trueTypeFaces.empty())
        index = 0;
    return index;
}

// Here a name that is not found falls back to the remembered index, then to SingleLineFallback,
// then to the first face, without a notice. The name in the settings is then set from the chosen
// item, so the two agree.
void uiTextAutoLayoutForm::SelectSingleLineFont()
{
    RunValues& run = Run();
    if (!settings.fontName.empty())
        if (const int found = uiFindFacePrefix(singleLineFaces, settings.fontName); found >= 0)
            run.singleLineIndex = found;
    int index = run.singleLineIndex;
    if (!IndexInRange(index, static_cast<int>(singleLineFaces.size())))
        index = uiFindFacePrefix(singleLineFaces, SingleLineFallback);
    if (index < 0 && !singleLineFaces.empty())
        index = 0;
    controls.singleLineItem = index;
    // Nothing installed: no name of the other kind may stand for a single-line font.
    settings.fontName = index >= 0 ? singleLineFaces[static_cast<size_t>(index)] : std::wstring();
    ShowValues();
}

// Shows settings just read from a block. An empty text leaves the typed one in place, and a
// single-line font that is not installed leaves the list's item unchanged.
void uiTextAutoLayoutForm::ShowSettings(const std::wstring& text)
{
    controls.useTrueType = settings.useTrueType;
    if (settings.useTrueType) {
        SelectTrueTypeFont();
    } else if (const int found = uiFindFacePrefix(singleLineFaces, settings.fontName); found >= 0) {
        Run().singleLineIndex = found;
        controls.singleLineItem = found;
    }
    if (!text.empty()) {
        controls.text = text;
        ShowText();
    }
    ShowControls();
    RedrawTextBox();
}

void uiTextAutoLayoutForm::RedrawTextBox() const
{
    BramlexCadDoc* doc = GetDoc();
    vcCadView* view = doc ? doc->GetView() : nullptr;
    if (!view)
        return;
    if (settings.textBox.IsEmpty())
        view->Redraw(true);
    else
        view->RedrawWorldBox(settings.textBox, 10);
}

// Switches the kind of font. The settings change before a font is picked, because the name still
// belongs to the other kind and the selecting method has to replace it or fall back.
void uiTextAutoLayoutForm::SetUseTrueType(bool on)
{
    settings.useTrueType = on;
    controls.useTrueType = on;
    ShowValues();
    RefreshControls();
    if (on)
        SelectTrueTypeFont();
    else
        SelectSingleLineFont();
}

void uiTextAutoLayoutForm::SingleLineChosen(int item)
{
    // An item outside the list, such as -1 for no choice, keeps the present font.
    if (!IndexInRange(item, static_cast<int>(singleLineFaces.size())))
        return;
    Run().singleLineIndex = item;
    controls.singleLineItem = item;
    settings.fontName = singleLineFaces[static_cast<size_t>(item)];
}

// Stores the height in both places, so that a later ShowControls does not bring the old one back.
void uiTextAutoLayoutForm::HeightFieldLeft(double value)
{
    settings.height = value;
    controls.height = value;
}

void uiTextAutoLayoutForm::SetTextFromEditor(const std::wstring& text)
{
    controls.text = text;
    ShowText();
    // Follows the change of text, because IsApplyEnabled and GetProblem depend on it.
    RefreshControls();
}

// Makes the text and answers whether a block was added. The new block is built before the drawing
// is touched, so a text that cannot be made leaves the old one in place.
bool uiTextAutoLayoutForm::Apply()
{
    TakeControls();
    if (RefusesTypedNumber())
        return false;
    const std::wstring text = controls.text;
    if (text.empty()) {
        utMessageBoxId(IdsEmptyText, StyleNotice);
        return false;
    }
    if (!m_autoLayout && (!(settings.height > 0.0) || settings.anchor.IsUnset()))
        return false;
    // Saved before the question about the size, so the choices are kept even if the user then
    // declines.
    SaveSettingsToRegistry();
    settings.autoLayout = m_autoLayout;
    if (!ConfirmHeight())
        return false;
    txtAutoLayoutSettings::Failure why = txtAutoLayoutSettings::Failure::none;
    std::unique_ptr<txtBlock> block(settings.CreateTextBlock(text, JobMetric(), &why));
    if (!block) {
        utMessageBox(FailureText(why, settings.fontName), StyleNotice);
        // After a failure the old text is forgotten, and the next Apply adds a block beside it.
        Run().lastText = NilUuid();
        return false;
    }
    int kind = IdsCreateText;
    BramlexCadDoc* doc = GetDoc();
    if (!doc)
        return false;
    vcCadLayerManager& layers = doc->GetLayers();
    vcCadLayer* layer = layers.GetActiveLayer();
    if (!layer) {
        utMessageBox(NoLayerText, StyleNotice);
        return false;
    }
    // Looked up by GUID each time, because the block may have left the drawing since; if it is not
    // found, the text is added as a new one.
    vcCadObject* old = utIsNilUuid(Run().lastText) ? nullptr : layers.FindObjectByGuid(Run().lastText);
    if (old) {
        // A replaced text stays on its own layer, even when another layer is active.
        if (vcCadLayer* own = layers.FindLayerByGuid(old->GetLayerId()))
            layer = own;
        kind = IdsEditText;
        // Opens a batch that is closed after the create state below, so that deleting and creating
        // are undone as one step.
        doc->AddUndoState(new umBatchUndoRedoState(kind, true));
        // Taken out of the selection while it still exists, so the list keeps no pointer to a
        // deleted object.
        if (old->IsSelected())
            doc->GetSelectionList().Remove(old, true);
        doc->AddUndoState(new umVectorDeleteState(kind, old));
        layers.RemoveObject(old);
        // The new block takes over the GUID, so whatever refers to the text by it still finds it.
        block->SetGuid(old->GetGuid());
        delete old;
    }
    if (!layer->IsVisible()) {
        layer->SetVisible(true);
        layer->NotifyChanged();
    }
    txtBlock* added = block.release();
    doc->AddUndoState(new umVectorCreateState(kind, added));
    // The old block is already deleted: the pointer only tells that there was one and must not be
    // followed.
    if (old)
        doc->AddUndoState(new umBatchUndoRedoState(kind, false));
    // The unique pointer has given the block up, and from here the layer holds it.
    layer->AddObject(added, true);
    doc->DeselectAll();
    doc->GetSelectionList().Add(added, true, false);
    doc->RedrawView(true);
    uiGetFormShell().UpdateSelectionStatus();
    // Has to come after the selection changes above: SelectionCleared resets this GUID, and a lost
    // one would make the next Apply add a second text.
    Run().lastText = added->GetGuid();
    return true;
}

// Takes a new anchor point and makes the text there at once if text and height allow; otherwise
// only the anchor fields change. Auto layout ignores the point.
void uiTextAutoLayoutForm::SetAnchorPoint(double x, double y)
{
    const gePoint2 point(x, y);
    if (m_autoLayout || point.IsUnset())
        return;
    settings.anchor = point;
    // Apply changes the selection itself. The flag makes SelectionChanged and SelectionCleared
    // ignore that, so the typed text is not wiped halfway.
    m_applying = true;
    // Needed before Apply, whose TakeControls reads the anchor back from the controls and would
    // otherwise restore the old point.
    ShowControls();
    if (settings.height > 0.0 && IsApplyEnabled())
        Apply();
    m_applying = false;
}

void uiTextAutoLayoutForm::Close()
{
    // Closing can lead back here through the form shell or the tool switch; the second call does
    // nothing.
    if (m_closing)
        return;
    m_closing = true;
    // The text tool asks the drawing form on deactivation: this form is going.
    if (vcGetDrawingForm() == this)
        vcSetDrawingForm(nullptr);
    Detach();
    uiGetFormShell().CloseFormAndFocusView(IsFullHeight());
    if (BramlexCadDoc* doc = GetDoc())
        doc->ActivateSelectTool(false, false);
}

// Follows the selection: a single text block is read into the form, while for anything else the
// layout box becomes the bounds of what is selected.
void uiTextAutoLayoutForm::SelectionChanged()
{
    if (m_applying)
        return;
    BramlexCadDoc* doc = GetDoc();
    if (!doc)
        return;
    if (txtBlock* block = SelectedTextBlock(doc)) {
        std::wstring text = controls.text;
        if (ReadTextBlockSettings(block, settings, text)) {
            // A block of the other mode needs the other form. The same command serves both
            // directions, since OpensAutoLayout goes by the selected block and not by the command.
            if (settings.autoLayout != m_autoLayout) {
                settings.autoLayout = m_autoLayout;
                uiGetFormShell().PostCommand(CmdAutoLayoutText);
                return;
            }
            ShowSettings(text);
        }
        RefreshControls();
        return;
    }
    // The typed text stays: only the layout box follows the selection.
    settings.textBox = doc->GetSelectionList().GetBounds();
    if (settings.textBox.IsEmpty()) {
        RefreshControls();
        return;
    }
    settings.width = settings.textBox.GetWidth();
    settings.height = settings.textBox.GetHeight();
    // The constraints belonged to the former box, so both start again from the first choice.
    settings.verticalConstraint = settings.horizontalConstraint = 0;
    ShowControls();
    RefreshControls();
}

// Reads the block again after it was moved or scaled, so that the next Apply uses its new place
// and size instead of putting the text back. Unlike SelectionChanged it does not change forms when
// the modes differ.
void uiTextAutoLayoutForm::SelectionTransformed()
{
    if (txtBlock* block = SelectedTextBlock(GetDoc())) {
        std::wstring text = controls.text;
        if (ReadTextBlockSettings(block, settings, text)) {
            settings.autoLayout = m_autoLayout;
            ShowSettings(text);
        }
    }
    RefreshControls();
}

void uiTextAutoLayoutForm::SelectionCleared()
{
    if (m_applying)
        return;
    // With nothing selected the next Apply makes a new text, so the link to the old one goes along
    // with the typed words.
    Run().lastText = NilUuid();
    controls.text.clear();
    ShowText();
    RefreshControls();
}
