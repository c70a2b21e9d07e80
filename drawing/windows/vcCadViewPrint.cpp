/*
 * Renders the drawing view into a bitmap of a chosen size and puts it on a printed or previewed
 * page. Print and preview share one printout class: its page step plans the picture's size, has
 * the view draw itself into the bitmap, then centres and scales that on the page's DC. The view is
 * borrowed for this, its mapping and switches being changed for the drawing and put back by a
 * guard object. A printout holds only a reference, so the view must outlive it.
 */
#include "drawing/windows/vcCadViewPrint.h"

#include <wx/dcmemory.h>
#include <wx/print.h>

#include "drawing/vcDrawingHost.h"
#include "drawing/vcPrintLayout.h"
#include "drawing/windows/vcWxCanvas.h"
#include "util/utMessageBox.h"
#include "util/utStringTable.h"

vcSavedViewMapping::vcSavedViewMapping(vcCadView& view)
    : m_view(view), m_origin(view.GetOrigin()), m_scale(view.GetScale()), m_width(view.GetClientWidth()),
      m_height(view.GetClientHeight()), m_outline(view.showMaterialOutline), m_axes(view.showAxes),
      m_background(view.showMaterialBackground)
{
}

vcSavedViewMapping::~vcSavedViewMapping()
{
    m_view.SetClientSize(m_width, m_height);
    m_view.SetScale(m_scale);
    m_view.SetOrigin(m_origin);
    m_view.showMaterialOutline = m_outline;
    m_view.showAxes = m_axes;
    m_view.showMaterialBackground = m_background;
}

wxBitmap vcCreatePreviewImage(vcCadView& view, int width, int height, bool drawOutline, bool materialOnly)
{
    vcDrawingHost* document = view.GetDocument();
    if (width <= 9 || height <= 9 || !document)
        return {};
    const geBox2 material = document->GetMaterialBounds();
    // Material is needed even when the visible area is what gets drawn. The negated comparisons
    // also turn away a NaN side, which a plain <= 0.0001 would let through.
    if (material.IsEmpty() || !(material.GetWidth() > 0.0001) || !(material.GetHeight() > 0.0001))
        return {};
    // From here each way out, an exception from the drawing included, puts the view back. The
    // visible box is read next, while the view still has the window's size and mapping.
    vcSavedViewMapping saved(view);
    const geBox2 visible = view.GetVisibleBox();
    const bool showVisible = !materialOnly && !visible.IsEmpty() && visible.GetWidth() > 0 && visible.GetHeight() > 0;
    const geBox2 box = showVisible ? visible : material;
    wxBitmap bitmap(width, height, 32);
    if (!bitmap.IsOk()) {
        utMessageBox(L"vcCadView::CreatePreviewImage - failed to create thumbnail bitmap", MB_USERICON);
        return {};
    }
    view.SetClientSize(width, height);
    view.ZoomToBox(box, 0.05, false);
    view.showMaterialOutline = drawOutline;
    view.showAxes = false;
    view.showMaterialBackground = false;
    {
        // The inner block ends the DC before the return, so the bitmap is no longer selected into
        // it when the caller gets it.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        vcWxCanvas canvas(dc);
        view.OnDraw(canvas);
    }
    return bitmap;
}

vcCadViewPrintout::vcCadViewPrintout(vcCadView& view, const wxString& title) : wxPrintout(title), m_view(view) {}

void vcCadViewPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = *maxPage = *pageFrom = *pageTo = 1;
}

bool vcCadViewPrintout::OnPrintPage(int /*page*/)
{
    // False would cancel the print job, so only a missing DC gives it; a page without size or a
    // failed picture returns true and leaves the page empty.
    wxDC* dc = GetDC();
    if (!dc)
        return false;
    // The page in printer pixels; a preview renders it at the pixels of the preview's own page
    // instead, so that its one-pixel lines are not lost to a second scaling.
    int pageWidth = 0, pageHeight = 0;
    GetPageSizePixels(&pageWidth, &pageHeight);
    int planWidth = pageWidth, planHeight = pageHeight;
    const bool preview = IsPreview();
    if (preview) {
        int deviceWidth = 0, deviceHeight = 0;
        dc->GetSize(&deviceWidth, &deviceHeight);
        if (deviceWidth > 0 && deviceHeight > 0) {
            planWidth = deviceWidth;
            planHeight = deviceHeight;
        }
    }
    if (planWidth <= 0 || planHeight <= 0)
        return true;
    const vcPrintPlan plan = vcPlanPrintPage(planWidth, planHeight, preview);
    const wxBitmap picture = vcCreatePreviewImage(m_view, plan.pictureWidth, plan.pictureHeight, true, false);
    if (!picture.IsOk()) {
        utMessageBox(L"OnPrint: Failed to create preview bitmap", MB_USERICON);
        return true;
    }
    int offsetX = 0, offsetY = 0;
    vcCentrePicture(planWidth, planHeight, plan.divisor, picture.GetWidth(), picture.GetHeight(), offsetX, offsetY);
    // Printer pixels become the DC's logical units in print and preview alike; the picture's
    // pixels are then scaled up to the page.
    FitThisSizeToPage(wxSize(pageWidth, pageHeight));
    double sx = 1, sy = 1;
    dc->GetUserScale(&sx, &sy);
    // Page pixels covered by one picture pixel. With a page 4800 wide, a plan 1200 wide and
    // divisor 2 this is 4800 / 1200 * 2 = 8; in print the plan is the page, so it is just the
    // divisor.
    const double kx = static_cast<double>(pageWidth) / planWidth * plan.divisor;
    const double ky = static_cast<double>(pageHeight) / planHeight * plan.divisor;
    dc->SetUserScale(sx * kx, sy * ky);
    // The DC now counts in picture pixels, so the plan's offsets are divided too: 100 becomes 50,
    // which at 8 lands on page pixel 400.
    dc->DrawBitmap(picture, wxRound(offsetX / static_cast<double>(plan.divisor)),
                   wxRound(offsetY / static_cast<double>(plan.divisor)), false);
    dc->SetUserScale(sx, sy);
    return true;
}

vcPreviewView::vcPreviewView(wxPrintPreviewBase* preview, wxWindow* parent, const wxString& title)
    : utNoZoomPreviewFrame(preview, parent, title, wxSize(800, 700))
{
}

namespace {
wxString JobTitle(vcCadView& view)
{
    vcDrawingHost* document = view.GetDocument();
    return document ? wxString(document->GetTitle()) : wxString("Zentu");
}
}  // namespace

bool vcPrintView(vcCadView& view, wxWindow* parent)
{
    if (!view.GetDocument())
        return false;
    wxPrintDialogData data;
    data.SetMinPage(1);
    data.SetMaxPage(1);
    data.SetFromPage(1);
    data.SetToPage(1);
    wxPrinter printer(&data);
    vcCadViewPrintout printout(view, JobTitle(view));
    return printer.Print(parent, &printout, true);
}

vcPreviewView* vcPrintPreviewView(vcCadView& view, wxWindow* parent)
{
    if (!view.GetDocument())
        return nullptr;
    const wxString title = JobTitle(view);
    // The preview owns both printouts, one to show and one to print from its window, so deleting
    // it on failure frees them as well.
    auto* preview = new wxPrintPreview(new vcCadViewPrintout(view, title), new vcCadViewPrintout(view, title));
    if (!preview->IsOk()) {
        delete preview;
        utMessageBoxId(61705, MB_USERICON);
        return nullptr;
    }
    auto* frame = new vcPreviewView(preview, parent, title);
    frame->Initialize();
    frame->Show();
    return frame;
}
