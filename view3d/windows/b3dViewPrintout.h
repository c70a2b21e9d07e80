// Printing the 3D view's picture: one page with the picture as large as fits, centred, and the
// preview window, whose page cannot be zoomed.
#pragma once
#include <functional>
#include <memory>

#include <wx/print.h>

#include "geometry/b3dGraphicsView.h"

class b3dViewPrintout : public wxPrintout {
public:
    // ended runs when printing ends (the view then repaints).
    explicit b3dViewPrintout(std::shared_ptr<const b3dCapturedImage> image, std::function<void()> ended = {});

    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool OnPrintPage(int page) override;
    void OnEndPrinting() override;

    // Draws the picture on the page of the printout's DC, in page pixels mapped through the
    // printout (so print and preview place it alike); false when nothing could be drawn.
    bool DrawPicture();

private:
    std::shared_ptr<const b3dCapturedImage> m_image;
    std::function<void()> m_ended;
};

// Shows the preview of the picture over the parent: one page, no zoom buttons, clicks on the
// page do nothing. False (after the command-failure message) when the preview cannot start.
bool b3dShowPrintPreview(wxWindow* parent, std::shared_ptr<const b3dCapturedImage> image,
                         std::function<void()> ended = {});
// The system's print dialog, then the page; false when nothing was printed.
bool b3dPrintPicture(wxWindow* parent, std::shared_ptr<const b3dCapturedImage> image,
                     std::function<void()> ended = {});
