/*
 * Puts one captured picture on a single page, for the printer and for the preview. Both entry
 * points wrap the shared picture in a b3dViewPrintout; the toolkit then asks it for page 1, and
 * DrawPicture fits the picture to that page. The optional callback runs from OnEndPrinting, or
 * directly when the preview cannot start.
 */
#include "view3d/windows/b3dViewPrintout.h"

#include <cstring>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>

#include "util/controls/utNoZoomPreviewFrame.h"
#include "util/utMessageBox.h"
#include "util/utStringTable.h"
#include "view3d/b3dPictureRules.h"

b3dViewPrintout::b3dViewPrintout(std::shared_ptr<const b3dCapturedImage> image, std::function<void()> ended)
    : wxPrintout(wxString(utGetString(111))), m_image(std::move(image)), m_ended(std::move(ended))
{
}

void b3dViewPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = *maxPage = *pageFrom = *pageTo = 1;
}

bool b3dViewPrintout::OnPrintPage(int page)
{
    if (page == 1)
        DrawPicture();
    return true;
}

void b3dViewPrintout::OnEndPrinting()
{
    if (m_ended)
        m_ended();
}

bool b3dViewPrintout::DrawPicture()
{
    wxDC* dc = GetDC();
    if (!dc || !m_image)
        return false;
    int pageWidth = 0, pageHeight = 0;
    GetPageSizePixels(&pageWidth, &pageHeight);
    b3dPagePlacement at;
    if (!b3dFitPictureToPage(m_image->width, m_image->height, pageWidth, pageHeight, at))
        return false;
    // Page pixels become the DC's logical units, in print and in preview alike: the position
    // and the size both go through that one mapping.
    FitThisSizeToPage(wxSize(pageWidth, pageHeight));
    double sx = 1, sy = 1;
    // Read after FitThisSizeToPage, which sets this scale; the picture's own factor is multiplied
    // onto it.
    dc->GetUserScale(&sx, &sy);
    wxImage picture(m_image->width, m_image->height, false);
    std::memcpy(picture.GetData(), m_image->rgb.data(), m_image->rgb.size());
    // The picture's own pixels are scaled by the DC to the placed size.
    const double kx = static_cast<double>(at.width) / m_image->width;
    const double ky = static_cast<double>(at.height) / m_image->height;
    dc->SetUserScale(sx * kx, sy * ky);
    // The DC multiplies positions by the new scale too, so they are divided by it first. A picture
    // 400 wide placed 2000 wide has kx = 5; an x of 100 is passed as 20 and lands at 100.
    dc->DrawBitmap(wxBitmap(picture), wxRound(at.x / kx), wxRound(at.y / ky));
    dc->SetUserScale(sx, sy);
    return true;
}

bool b3dShowPrintPreview(wxWindow* parent, std::shared_ptr<const b3dCapturedImage> image,
                         std::function<void()> ended)
{
    // The first printout draws the preview, the second serves its print button; the preview owns
    // both. The arguments are copied because ended is still needed below.
    auto* preview = new wxPrintPreview(new b3dViewPrintout(image, ended), new b3dViewPrintout(image));
    if (!preview->IsOk()) {
        // No frame has taken the preview yet, so it is deleted here.
        delete preview;
        utMessageBoxId(61705, 128);
        if (ended)
            ended();
        return false;
    }
    wxWindow* top = parent ? wxGetTopLevelParent(parent) : nullptr;
    auto* frame = new utNoZoomPreviewFrame(preview, top, wxString(utGetString(111)), wxSize(700, 800));
    frame->Initialize();
    frame->Show();
    return true;
}

bool b3dPrintPicture(wxWindow* parent, std::shared_ptr<const b3dCapturedImage> image, std::function<void()> ended)
{
    wxPrinter printer;
    b3dViewPrintout printout(std::move(image), std::move(ended));
    return printer.Print(parent, &printout, true);
}
