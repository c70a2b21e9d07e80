// Fuzz target for picture files brought onto the drawing: the decoder over the toolkit's image
// handlers and the resolution read from BMP and PNG headers.
#include <wx/image.h>
#include <wx/init.h>
#include <wx/mstream.h>

#include "document/bcdPictureFile.h"
#include "fuzz/fzTarget.h"
#include "util/utImage.h"

namespace {
void Initialise()
{
    static wxInitializer toolkit;
}

void PictureInput(const uint8_t* data, size_t size)
{
    Initialise();
    utImage picture;
    bcdPictureResolution resolution;
    bcdDecodePicture(data, size, picture, resolution);
}

void PictureSeeds(std::vector<fzBytes>& seeds)
{
    Initialise();
    wxInitAllImageHandlers();
    wxImage image(16, 8);
    image.SetRGB(wxRect(0, 0, 8, 8), 200, 30, 10);
    image.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, wxIMAGE_RESOLUTION_INCHES);
    image.SetOption(wxIMAGE_OPTION_RESOLUTIONX, 300);
    image.SetOption(wxIMAGE_OPTION_RESOLUTIONY, 300);
    for (wxBitmapType type : {wxBITMAP_TYPE_BMP, wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_TIFF}) {
        wxMemoryOutputStream out;
        if (!image.SaveFile(out, type))
            continue;
        fzBytes bytes(out.GetSize());
        out.CopyTo(bytes.data(), bytes.size());
        seeds.push_back(std::move(bytes));
    }
}
}  // namespace

FZ_TARGET(picture_file, PictureInput, PictureSeeds);
