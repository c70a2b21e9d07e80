// Fuzz target for picture files brought onto the drawing: the header checks, the decoders (GIF
// through the image library, PNG, JPEG, BMP and TIFF through the toolkit's handlers) and the
// resolution read from BMP and PNG headers.
#include <wx/image.h>
#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/palette.h>
#include <wx/quantize.h>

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
    // A GIF holds a palette picture, with a see-through colour.
    wxImage reduced;
    wxPalette* palette = nullptr;
    if (wxQuantize::Quantize(image, reduced, &palette, 256, nullptr, wxQUANTIZE_FILL_DESTINATION_IMAGE) && palette) {
        reduced.SetPalette(*palette);
        reduced.SetMaskColour(reduced.GetRed(0, 0), reduced.GetGreen(0, 0), reduced.GetBlue(0, 0));
    }
    delete palette;
    for (wxBitmapType type :
         {wxBITMAP_TYPE_BMP, wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_TIFF, wxBITMAP_TYPE_GIF}) {
        wxMemoryOutputStream out;
        if (!(type == wxBITMAP_TYPE_GIF ? reduced : image).SaveFile(out, type))
            continue;
        fzBytes bytes(out.GetSize());
        out.CopyTo(bytes.data(), bytes.size());
        seeds.push_back(std::move(bytes));
    }
}
}  // namespace

FZ_TARGET(picture_file, PictureInput, PictureSeeds);
