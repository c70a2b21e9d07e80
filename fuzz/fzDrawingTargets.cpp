// Fuzz targets for the drawing objects that hold pictures: bitmaps (a packed BMP), component
// previews and toolpath outlines (a plain BMP), read the way a job's layers read them.
#include <memory>
#include <vector>

#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcCadToolpathOutline.h"
#include "drawing/vcContourEnvelopeDistorter.h"
#include "geometry/vdContourGroup.h"
#include "fuzz/fzTarget.h"
#include "geometry/vdContour.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/CFile.h"

namespace {

// The archive is closed before the bytes are taken, so that nothing is left in its buffer.
fzBytes Store(const CObject* obj)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << obj;
    ar.Close();
    return file.Data();
}

// Makes a 7 by 5 image whose pixels differ enough to show a mixed-up row or column. It is a bare
// new, and the seeds hand it straight on to the object being built.
utImage* Picture(int bpp)
{
    auto* image = new utImage;
    image->Create(7, 5, bpp);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            // The indices run from 0 to 6 + 7 * 4 = 34, one for each pixel, and stay inside the 40
            // palette entries set below.
            if (bpp == 8)
                image->SetPixelIndex(x, y, static_cast<uint8_t>(x + 7 * y));
            else
                image->SetPixelColour(x, y, x == 0 ? 0x00FF00u : 0x010101u * static_cast<uint32_t>(20 * y + x));
        }
    if (bpp == 8) {
        // Four bytes for each of the 40 entries. The cast wraps the values at 256, so byte 52
        // holds 260 - 256 = 4.
        std::vector<uint8_t> palette(4 * 40);
        for (size_t k = 0; k < palette.size(); ++k)
            palette[k] = static_cast<uint8_t>(k * 5);
        image->SetPalette(palette.data(), 40);
    }
    image->SetTransparentIndex(0);
    image->SetTransparentColour(0x00FF00);
    return image;
}

// A record read, then what drawing and saving it again go through.
// A drawing object as a layer reads it; null when the reading refused the input.
std::unique_ptr<CObject> ReadDrawingObject(const uint8_t* data, size_t size)
{
    CMemFile file(fzBytes(data, data + size));
    CArchive ar(&file, CArchive::load);
    try {
        // The base class is asked for, so one function serves both targets; each narrows the
        // result with its own cast.
        return std::unique_ptr<CObject>(ar.ReadObject(RUNTIME_CLASS(vcCadObject)));
    } catch (const CArchiveException&) {
    } catch (const CFileException&) {
    } catch (const PersistError&) {
    }
    return nullptr;
}

void PictureInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<CObject> obj = ReadDrawingObject(data, size);
    // The cast gives null for a refused input as well, so one test covers both cases.
    auto* object = dynamic_cast<vcCadObject*>(obj.get());
    if (!object)
        return;
    if (auto* preview = dynamic_cast<vcComponentPreview*>(object))
        preview->ClearComponentId();  // no tree here
    object->GetBounds();
    // A mirror in x about (1, 1), which takes (3, 1) to (-1, 1), then a quarter turn about the
    // same point. Storing comes afterwards, so the object read back is one that has been
    // transformed.
    object->Transform(geMatrix3::ScalingAbout({1, 1}, {-1, 1}));
    object->Transform(geMatrix3::Rotation({1, 1}, 90));
    const fzBytes again = Store(object);
    CMemFile back(again);
    CArchive reread(&back, CArchive::load);
    std::unique_ptr<CObject> copy(reread.ReadObject(RUNTIME_CLASS(vcCadObject)));
    // The copy has its id cleared like the first object. The cast copes with a null copy, so the
    // check can follow.
    if (auto* preview = dynamic_cast<vcComponentPreview*>(copy.get()))
        preview->ClearComponentId();
    if (!copy)
        __builtin_trap();
}

// One seed for each kind of picture holder, with both pixel depths among them.
void PictureSeeds(std::vector<fzBytes>& seeds)
{
    vcCadBitmap bitmap(Picture(8), {1, 2}, 14, 10, L"scan.bmp");
    seeds.push_back(Store(&bitmap));
    vcCadBitmap reduced(Picture(24), {0, 0}, 7, 5, L"");
    seeds.push_back(Store(&reduced));

    vcCadModelPreview preview;
    preview.SetImage(Picture(8), {0, 0}, 3, 2);
    seeds.push_back(Store(&preview));

    vcCadToolpathOutline outline;
    // Only two sides are added, which leaves an open corner from (0, 0) over (4, 0) to (4, 4).
    auto* square = new vdContour(0.001);
    square->AddLine(gePoint2(0, 0), gePoint2(4, 0));
    square->AddLine(gePoint2(4, 0), gePoint2(4, 4));
    outline.AddObject(new vcCadContour(square));
    outline.BuildFromImage(Picture(24), {0, 0}, 7, 5, true);
    UUID id;
    utCreateUuid(id);
    outline.AddToolpathId(id);
    seeds.push_back(Store(&outline));
}

// Envelope distortions: the sampled artwork, the corners and the mapping as a job stores them,
// then what node editing, exports and a move ask of them.
void EnvelopeObjectInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<CObject> obj = ReadDrawingObject(data, size);
    auto* envelope = dynamic_cast<vcEnvelopeDistorter*>(obj.get());
    if (!envelope)
        return;
    envelope->UpdateDistortion();
    // An envelope may have no contour. The span count is asked for again on each pass, which keeps
    // the index in range should NodesChanged alter it.
    if (vdContour* contour = envelope->GetContour())
        for (int i = 0; i < contour->GetSpanCount(); ++i) {
            envelope->CanInsertNode(contour->GetSpan(i), 0.5);
            envelope->NodesChanged();
        }
    vdContourGroup group(true);
    envelope->AppendContours(group, 0.01, nullptr);
    envelope->GetBounds();
    envelope->Transform(geMatrix3::Rotation({1, 1}, 90));
    std::unique_ptr<vcCadObject> copy(envelope->Clone());
    // The bytes are dropped and not read back, so this target checks only that a transformed
    // envelope can be stored.
    Store(envelope);
}

void EnvelopeObjectSeeds(std::vector<fzBytes>& seeds)
{
    // A closed 10 by 2 rectangle; the last line returns to the start.
    auto* frame = new vdContour(0.001);
    frame->AddLine(gePoint2(0, 0), gePoint2(10, 0));
    frame->LineTo(gePoint2(10, 2));
    frame->LineTo(gePoint2(0, 2));
    frame->LineTo(gePoint2(0, 0));
    vcCadContour art(frame);
    vcContourEnvelopeDistorter boxed({&art}, 0.01, 0);
    seeds.push_back(Store(&boxed));
    // An open curve below the artwork, dipping from y = -1 to -2 at the middle, for the distorter
    // built from two objects.
    auto* guide = new vdContour(0.001);
    guide->AddLine(gePoint2(0, -1), gePoint2(5, -2));
    guide->LineTo(gePoint2(10, -1));
    vcCadContour curve(guide);
    // The artwork is used a second time; it lives on this function's stack, as does the curve, so
    // both must outlast the distorters.
    vcContourEnvelopeDistorter guided({&art, &curve}, 0.01, 1);
    seeds.push_back(Store(&guided));
}

}  // namespace

FZ_TARGET(archive_pictures, PictureInput, PictureSeeds);
FZ_TARGET(archive_envelope_objects, EnvelopeObjectInput, EnvelopeObjectSeeds);
