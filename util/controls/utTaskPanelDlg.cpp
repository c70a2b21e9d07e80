/*
 * Runs a form whose group boxes and pictures are painted on its own surface instead of being live
 * child windows. After creation OnInitDialog collects them from the children, hides them and
 * records the rectangles that painting, tips and clicks work with from then on. Colours come from
 * the task panel group, an override or the group box under a control, and are applied again
 * whenever one of these changes. Keys and picture clicks become queued commands.
 */
#include "util/controls/utTaskPanelDlg.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <set>

#include "util/controls/utWxWindowHandle.h"
#include "util/utAppServices.h"
#include "util/controls/utTaskPanelButton.h"
#include "util/controls/utXPGroupBox.h"
#include "util/controls/utXPGroupBoxXmlHandler.h"
#include "util/controls/utLanguageBundle.h"

// Only template 0 makes the form colour its own background and controls. Without a parent nothing
// is created yet, and Create or CreateFromTemplate has to follow.
utTaskPanelDlg::utTaskPanelDlg(wxWindow* parent, int templateId) : m_ownBackground(templateId == 0)
{
    if (parent)
        Create(parent);
}

bool utTaskPanelDlg::Create(wxWindow* parent, wxWindowID id)
{
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE))
        return false;
    // OnInitDialog is not called here, unlike in CreateFromTemplate; until it runs, the form knows
    // no group boxes or pictures.
    BindHandlers();
    return true;
}

namespace {
// Layouts keep the program's numeric control ids in all-digit names.
void NumberControls(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        const wxString name = child->GetName();
        long id = 0;
        // A control named "1203" gets id 1203, while "0", "40000" and "12a" keep the id they had.
        // The digit test also turns away signs, which ToLong would accept.
        if (!name.empty() && name.find_first_not_of("0123456789") == wxString::npos && name.ToLong(&id) &&
            id > 0 && id < 32767)
            child->SetId(static_cast<wxWindowID>(id));
        NumberControls(child);
    }
}

void EnsureXmlHandlers()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Handlers must be registered before a layout is loaded into a panel, and once is enough
    // because the resource object is shared by all forms.
    wxXmlResource::Get()->InitAllHandlers();
    wxXmlResource::Get()->AddHandler(new utXPGroupBoxXmlHandler);
}
}  // namespace

bool utTaskPanelDlg::CreateFromTemplate(wxWindow* parent, int templateId)
{
    auto bundle = utLanguageBundle::Current();
    if (!bundle || templateId <= 0)
        return false;
    EnsureXmlHandlers();
    const wxString name = wxString::Format("%d", templateId);
    std::string bytes;
    if (!bundle->ReadEntry(L"dialogs/" + name.ToStdWstring() + L".xrc", bytes))
        return false;
    // Each bundle's layout is loaded once.
    const wxString location = bundle->EntryLocation(L"dialogs/" + name.ToStdWstring() + L".xrc");
    static std::set<wxString> loaded;
    if (!loaded.count(location)) {
        if (!wxXmlResource::Get()->Load(location))
            return false;
        loaded.insert(location);
    }
    if (!wxXmlResource::Get()->LoadPanel(this, parent, name))
        return false;
    BindHandlers();
    // Must come before OnInitDialog, which finds pictures and labels by these numbers.
    NumberControls(this);
    return OnInitDialog();
}

void utTaskPanelDlg::BindHandlers()
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &utTaskPanelDlg::OnPaint, this);
    Bind(wxEVT_CHAR_HOOK, &utTaskPanelDlg::OnCharHook, this);
    Bind(wxEVT_LEFT_DOWN, &utTaskPanelDlg::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &utTaskPanelDlg::OnLeftUp, this);
    Bind(wxEVT_MOTION, &utTaskPanelDlg::OnMotion, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        Refresh(false);
        e.Skip();
    });
}

utTaskPanelDlg::~utTaskPanelDlg() = default;

bool utTaskPanelDlg::OnInitDialog()
{
    if (!GetHandle())
        return false;
    // Group boxes first: pictures and controls are placed in them by their centres.
    for (wxWindow* child : GetChildren()) {
        if (auto* box = dynamic_cast<utXPGroupBox*>(child)) {
            box->SetForm(this);
            auto info = std::make_unique<utXPGroupBoxInfo>();
            info->box = box;
            info->rect = box->GetRect();
            // A copy of the colour; OnGroupBoxColourChanged keeps it up to date.
            info->brush = box->GetClientBackgroundColour();
            m_groupBoxes.push_back(std::move(info));
            // Drawn on the form's surface from now on, under the controls inside it.
            box->Hide();
        }
    }
    for (wxWindow* child : GetChildren()) {
        auto* bitmap = dynamic_cast<wxStaticBitmap*>(child);
        // A picture without a usable id stays an ordinary child window.
        if (!bitmap || child->GetId() == wxID_ANY || child->GetId() < 0)
            continue;
        auto image = std::make_unique<utTaskPanelDlgImage>();
        image->controlId = child->GetId();
        image->rect = child->GetRect();
        image->visible = child->IsShown();
        // GetRight is the last column inside, hence the + 1: x 10 and width 21 give (10 + 30 + 1)
        // / 2 = 20. The first box containing the centre claims the picture.
        const wxPoint centre((image->rect.x + image->rect.GetRight() + 1) / 2,
                             (image->rect.y + image->rect.GetBottom() + 1) / 2);
        for (const auto& g : m_groupBoxes)
            if (g->rect.Contains(centre)) {
                image->insideGroupBox = true;
                break;
            }
        wxImage picture;
        // When no picture is found the record is still kept, so FindImage works, but DrawImage has
        // nothing to draw.
        if (utLoadPicture(static_cast<unsigned>(image->controlId), picture))
            image->image = wxBitmap(picture);
        m_images.push_back(std::move(image));
        child->Hide();
    }
    for (wxWindow* child : GetChildren()) {
        const bool isStatic = dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxStaticBitmap*>(child);
        if (isStatic && child->GetId() >= 0)
            m_statics.push_back({child->GetId(), child->GetRect()});
    }
    // Comes last, since it looks controls up in the group boxes gathered above.
    ApplyControlColours();
    return true;
}

void utTaskPanelDlg::SetTaskPanelGroup(utTaskPanelGroup* group)
{
    m_group = group;
    ApplyControlColours();
    Refresh();
    OnTaskPanelGroupSet();
}

bool utTaskPanelDlg::SetBackgroundColour(const wxColour& colour)
{
    // A valid colour wins over the group's; an invalid one lifts the override, and GetPanelColour
    // goes back to the group.
    m_override = colour;
    wxPanel::SetBackgroundColour(colour);
    ApplyControlColours();
    Refresh();
    return true;
}

wxString utTaskPanelDlg::GetToolTipText(int)
{
    return {};
}

wxColour utTaskPanelDlg::GetGroupBackColour() const
{
    return m_group ? m_group->GetBackColour() : *wxWHITE;
}

wxColour utTaskPanelDlg::GetPanelColour() const
{
    if (m_override.IsOk())
        return m_override;
    return m_group ? m_group->GetBackColour() : wxColour(255, 0, 0);
}

void utTaskPanelDlg::ApplyControlColours()
{
    if (!m_ownBackground)
        return;
    for (wxWindow* child : GetChildren()) {
        const bool isButton = dynamic_cast<wxButton*>(child) != nullptr;
        const bool isStatic = dynamic_cast<wxStaticText*>(child) != nullptr;
        if (!isButton && !isStatic)
            continue;
        // Starts with the panel colour. A group box under the control's centre replaces it, and
        // the button background applies only to buttons outside every box on a transparent form.
        wxColour colour = GetPanelColour();
        const wxRect r = child->GetRect();
        const wxPoint centre(r.x + r.width / 2, r.y + r.height / 2);
        bool inGroup = false;
        for (const auto& g : m_groupBoxes)
            if (g->rect.Contains(centre)) {
                colour = g->brush;
                inGroup = true;
                break;
            }
        auto* button = dynamic_cast<utTaskPanelButton*>(child);
        if (!inGroup && m_transparent && button && button->PaintsOnButtonBackground() && m_buttonBack.IsOk())
            colour = m_buttonBack;
        child->SetBackgroundColour(colour);
    }
}

void utTaskPanelDlg::OnGroupBoxColourChanged(utXPGroupBox* box)
{
    for (auto& g : m_groupBoxes)
        if (g->box == box)
            g->brush = box->GetClientBackgroundColour();
    ApplyControlColours();
}

void utTaskPanelDlg::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    if (!m_transparent && m_ownBackground) {
        dc.SetBackground(wxBrush(GetPanelColour()));
        dc.Clear();
    } else {
        // A transparent form, or one without its own background, takes its parent's colour so that
        // it blends in.
        dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour()));
        dc.Clear();
    }
    // The boxes are hidden windows, so they are drawn here, over the fresh background. Pictures
    // inside a box are left out below and belong to DrawGroupBoxImages.
    for (auto& g : m_groupBoxes)
        g->box->Draw(dc, g->rect.GetPosition());
    for (auto& image : m_images)
        if (!image->insideGroupBox)
            DrawImage(*image, dc, wxPoint(0, 0));
}

void utTaskPanelDlg::DrawImage(utTaskPanelDlgImage& image, wxDC& dc, const wxPoint& offset)
{
    if (!image.visible)
        return;
    // No invalidation here: this runs while painting, and refreshing would ask for yet another
    // paint.
    if (image.anchorMode != utTaskPanelDlgImage::AnchorNone)
        Reanchor(image, false);
    if (!image.image.IsOk())
        return;
    wxBitmap bmp = image.image;
    if (bmp.GetWidth() != image.rect.width && image.rect.width > 0) {
        wxImage scaled = bmp.ConvertToImage();
        // The height follows the width and rect.height is not used: a 200 x 100 picture in a
        // rectangle 50 wide becomes 50 x 25. The lower bounds of 1 prevent a division by zero and
        // an empty bitmap.
        const int h = std::max(1, scaled.GetHeight() * image.rect.width / std::max(1, scaled.GetWidth()));
        bmp = wxBitmap(scaled.Scale(image.rect.width, h, wxIMAGE_QUALITY_HIGH));
    }
    dc.DrawBitmap(bmp, image.rect.x + offset.x, image.rect.y + offset.y, true);
}

void utTaskPanelDlg::DrawGroupBoxImages(utXPGroupBox* box, wxDC& dc, const wxPoint& origin)
{
    const wxRect boxRect(box->GetPosition(), box->GetSize());
    // Picture rectangles are in form coordinates. With the box at (20, 30) and origin (0, 0), a
    // picture at (25, 40) is drawn at (5, 10).
    for (auto& image : m_images)
        if (image->insideGroupBox && image->rect.Intersects(boxRect))
            DrawImage(*image, dc, origin - boxRect.GetPosition());
}

utTaskPanelDlgImage* utTaskPanelDlg::FindImage(int controlId) const
{
    for (const auto& image : m_images)
        if (image->controlId == controlId)
            return image.get();
    return nullptr;
}

void utTaskPanelDlg::AddAccelerator(int virtualKey, bool ctrl, bool shift, int commandId)
{
    utAccelerator a;
    a.virtualKey = virtualKey;
    a.ctrl = ctrl ? 1 : 0;
    a.shift = shift ? 1 : 0;
    a.commandId = commandId;
    m_accelerators.push_back(a);
}

bool utTaskPanelDlg::ShowImage(int controlId, bool show, bool redraw)
{
    utTaskPanelDlgImage* image = FindImage(controlId);
    if (!image)
        return false;
    bool previous = image->visible;
    image->visible = show;
    if (redraw)
        RefreshRect(image->rect);
    // The earlier visibility, so false means either hidden before or no such picture.
    return previous;
}

bool utTaskPanelDlg::MoveImage(int controlId, int dx, int dy)
{
    utTaskPanelDlgImage* image = FindImage(controlId);
    if (!image)
        return false;
    // Nothing is repainted here, and an anchored picture gets its place from the anchor again at
    // the next Reanchor.
    image->rect.Offset(dx, dy);
    return true;
}

bool utTaskPanelDlg::AnchorImage(int controlId, wxWindow* anchor, int mode)
{
    utTaskPanelDlgImage* image = FindImage(controlId);
    if (!image)
        return false;
    if (!anchor || mode == utTaskPanelDlgImage::AnchorNone)
        return true;
    const wxRect a = anchor->GetRect();
    image->anchor = anchor;
    image->anchorMode = mode;
    // Stores the distance from the anchor's left edge or from just past its right edge. An anchor
    // at x 100, 50 wide, and a picture at 160 give 10; once the anchor moves to 120, Reanchor puts
    // the picture at 180.
    image->anchorDx = image->rect.x - (mode == utTaskPanelDlgImage::AnchorLeft ? a.x : a.GetRight() + 1);
    image->anchorDy = image->rect.GetBottom() - a.GetBottom();
    return true;
}

void utTaskPanelDlg::Reanchor(utTaskPanelDlgImage& image, bool invalidate)
{
    if (!image.anchor)
        return;
    const wxRect a = image.anchor->GetRect();
    const wxRect old = image.rect;
    image.rect.x = (image.anchorMode == utTaskPanelDlgImage::AnchorLeft ? a.x : a.GetRight() + 1) + image.anchorDx;
    // Undoes the bottom-edge distance: anchor bottom 59, distance 4 and height 20 give y 44, whose
    // last row is 63 = 59 + 4.
    image.rect.y = a.GetBottom() + image.anchorDy - image.rect.height + 1;
    // The old place has to be erased as well as the new one drawn.
    if (invalidate && old != image.rect) {
        RefreshRect(old);
        RefreshRect(image.rect);
    }
}

void utTaskPanelDlg::RepositionImages()
{
    for (auto& image : m_images)
        if (image->anchorMode != utTaskPanelDlgImage::AnchorNone)
            Reanchor(*image, true);
}

bool utTaskPanelDlg::SetImageCommand(int controlId, int commandId)
{
    utTaskPanelDlgImage* image = FindImage(controlId);
    if (!image)
        return false;
    // The command doubles as a control id: OnLeftUp sends it only if FindWindow finds a window
    // with that number.
    image->commandId = commandId;
    return true;
}

bool utTaskPanelDlg::TranslateKey(int keyCode, bool shift, bool ctrl)
{
    for (const utAccelerator& a : m_accelerators) {
        // Both modifiers must match exactly, so an entry for Ctrl+S ignores Ctrl+Shift+S. The
        // first matching entry wins.
        if (a.virtualKey != keyCode || (a.shift != 0) != shift || (a.ctrl != 0) != ctrl)
            continue;
        wxWindow* main = GetMainWindow();
        if (!main)
            break;  // nobody to give the command to
        wxCommandEvent command(wxEVT_MENU, a.commandId);
        // Queued, so the command runs after the key event has been dealt with.
        main->GetEventHandler()->AddPendingEvent(command);
        return true;
    }
    // While the application is working, Escape counts as handled, which keeps OnCharHook from
    // calling OnCancel.
    return keyCode == WXK_ESCAPE && IsAppWorking();
}

void utTaskPanelDlg::OnCharHook(wxKeyEvent& event)
{
    if (TranslateKey(event.GetKeyCode(), event.ShiftDown(), event.ControlDown()))
        return;
    // Enter and Escape never close the form.
    if (event.GetKeyCode() == WXK_ESCAPE) {
        OnCancel();
        return;
    }
    event.Skip();
}

int utTaskPanelDlg::StaticAt(const wxPoint& point) const
{
    for (const StaticBounds& s : m_statics)
        if (s.rect.Contains(point))
            return s.controlId;
    return -1;
}

void utTaskPanelDlg::OnMotion(wxMouseEvent& event)
{
    // Labels and pictures have no window of their own here: the form supplies their tips.
    const int id = StaticAt(event.GetPosition());
    // The tip is touched only when the pointer enters another label or picture, not on each move.
    if (id != m_tipControl) {
        m_tipControl = id;
        wxString text = id >= 0 ? GetToolTipText(id) : wxString();
        if (text.empty())
            UnsetToolTip();
        else
            SetToolTip(text);
    }
    event.Skip();
}

void utTaskPanelDlg::OnLeftDown(wxMouseEvent& event)
{
    m_pressedImage = NoCommand;
    for (const auto& image : m_images) {
        if (image->rect.Contains(event.GetPosition())) {
            if (image->commandId != NoCommand) {
                m_pressedImage = image->commandId;
                // Capturing the mouse brings the release here even when it happens outside the
                // form.
                if (!HasCapture())
                    CaptureMouse();
            }
            break;
        }
    }
    event.Skip();
}

void utTaskPanelDlg::OnLeftUp(wxMouseEvent& event)
{
    const int pressed = m_pressedImage;
    // Cleared before any exit, so one press can give at most one command.
    m_pressedImage = NoCommand;
    if (pressed == NoCommand || !HasCapture()) {
        event.Skip();
        return;
    }
    ReleaseMouse();
    for (const auto& image : m_images) {
        if (!image->rect.Contains(event.GetPosition()))
            continue;
        // As with a real button, the release must land on a picture with the command that was
        // pressed; anywhere else cancels the click.
        if (image->commandId == pressed)
            if (wxWindow* target = FindWindow(pressed)) {
                // Looks like a click of the control with that id, and goes to the form's own
                // handlers once this event is done.
                wxCommandEvent command(wxEVT_BUTTON, pressed);
                command.SetEventObject(target);
                GetEventHandler()->AddPendingEvent(command);
            }
        break;
    }
}
