/*
 * Keeps a raster picture as 8-bit pixels with a frame contour that places it, and draws, hits,
 * drags and stores the pair. SetImage copies the picture's palette to m_truePalette, from which
 * the faded one is computed, so repeated fading does not add up. Draw calls UpdateDisplayPalette,
 * which applies the true or faded palette by selection and notes the choice in m_paletteState.
 * BeginDrag measures the placed picture, DrawTransformed uses those measures for turned copies,
 * and EndDrag drops the copy. Serialize writes one layout and reads the lower versions too.
 */
#include "drawing/vcCadBitmap.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <numbers>
#include <vector>

#include "components/cmLzmaCodec.h"
#include "components/cmMeshModel.h"
#include "drawing/vcToolHost.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadView.h"
#include "drawing/vcComponentObjects.h"
#include "drawing/vcSelectionList.h"
#include "geometry/vdContour.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "util/utCQuantizer.h"
#include "util/utMessageBox.h"

IMPLEMENT_SERIAL(vcCadBitmap, vcCadObject, 1)

namespace {

// The largest picture a job may announce.
constexpr uint64_t kMaxPictureBytes = uint64_t{256} << 20;
constexpr const wchar_t* kDecodeFailed = L"vcCadBitmap::Serialize - failed to decode bitmap";

vcCadBitmap::Compressor g_compressor = cmLzmaCompress;
vcBitmapPropertiesDialog g_propertiesDialog = nullptr;

// Codes outside the four cases share the unknown text, so the message in Serialize has a reason
// for whatever the packer returns.
const wchar_t* CompressionText(int code)
{
    switch (code) {
    case 2: return L"vcCadBitmap::Serialize - LZMA insufficient memory";
    case 5: return L"vcCadBitmap::Serialize - LZMA incorrect parameter";
    case 7: return L"vcCadBitmap::Serialize - LZMA output buffer overflow";
    case 12: return L"vcCadBitmap::Serialize - LZMA thread error";
    default: return L"vcCadBitmap::Serialize - LZMA unknown return value";
    }
}

// A 24-bit picture brought to 256 colours: the palette from the octree quantizer, the pixels by
// error diffusion.
// A picture with a transparent colour keeps its see-through pixels as a palette entry of their
// own, the picture's transparent index, so that they stay see-through when stored and read back.
bool ReduceTo256Colours(utImage& picture)
{
    // One flag for each pixel, row by row; it stays empty for a picture without transparency,
    // which the later steps test. In a picture 100 wide, pixel (5, 2) has flag 205.
    std::vector<bool> clear;
    // Taken while the picture still has its transparency; the colour is needed again for the
    // palette entry added at the end.
    const uint32_t key = picture.GetTransparentColour();
    if (picture.GetTransparentIndex() >= 0) {
        clear.assign(static_cast<size_t>(picture.GetWidth()) * picture.GetHeight(), false);
        // The see-through pixels count as white for the palette and the error diffusion, as a
        // picture without transparency shows them.
        for (int y = 0; y < picture.GetHeight(); ++y)
            for (int x = 0; x < picture.GetWidth(); ++x)
                if (picture.IsTransparent(x, y)) {
                    clear[static_cast<size_t>(y) * picture.GetWidth() + x] = true;
                    picture.SetPixelColour(x, y, 0xFFFFFF);
                }
        // Switched off after the loop, which still asks IsTransparent, and before encoding, so
        // that the white pixels count as ordinary ones.
        picture.SetTransparentIndex(-1);
    }
    std::vector<uint8_t> bmp;
    if (!picture.EncodeBmp(bmp))
        return false;
    // With see-through pixels one entry is held back: 255 colours take indexes 0 to 254 and leave
    // 255 free. The 14 bytes skipped below are the BMP file header, so the quantizer starts at the
    // info header.
    utCQuantizer quantizer(clear.empty() ? 256 : 255, 8);
    if (!quantizer.ProcessImage(bmp.data() + 14, bmp.size() - 14))
        return false;
    if (!picture.ReduceToPalette(quantizer.GetColorTable()))
        return false;
    if (clear.empty())
        return true;
    std::vector<uint8_t> palette = picture.GetPalette();
    const int index = picture.GetPaletteSize();
    if (index >= 256)
        return true;  // no entry left: the picture shows as without transparency
    // The entry is four bytes with the key's high colour byte first: 0x123456 is appended as 12 34
    // 56 00.
    palette.insert(palette.end(), {static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 8),
                                   static_cast<uint8_t>(key), 0});
    if (!picture.SetPalette(palette.data(), index + 1))
        return false;
    // The flagged pixels were reduced as white; they can move to index only now that the palette
    // has that entry.
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            if (clear[static_cast<size_t>(y) * picture.GetWidth() + x])
                picture.SetPixelIndex(x, y, static_cast<uint8_t>(index));
    picture.SetTransparentIndex(index);
    return true;
}

}  // namespace

vcBitmapPropertiesDialog vcSetBitmapPropertiesDialog(vcBitmapPropertiesDialog dialog)
{
    // The swap leaves the former dialog in the parameter, so the caller gets it back and can
    // reinstall it; null removes the dialog.
    std::swap(dialog, g_propertiesDialog);
    return dialog;
}

vcCadBitmap::Compressor vcCadBitmap::SetCompressor(Compressor compressor)
{
    const Compressor previous = g_compressor;
    // Null puts the LZMA packer back, so Serialize can call g_compressor without a test.
    g_compressor = compressor ? compressor : cmLzmaCompress;
    return previous;
}

vcCadContour* vcMakePictureFrame(const gePoint2& corner, double width, double height)
{
    // The sides run from a round to a again. A half-built contour is freed when a side is refused,
    // and the caller owns the frame returned.
    auto contour = std::make_unique<vdContour>();
    const gePoint2 a = corner, b(corner.x + width, corner.y), c(corner.x + width, corner.y + height),
                   d(corner.x, corner.y + height);
    if (!contour->AddLine(a, b) || !contour->AddLine(b, c) || !contour->AddLine(c, d) || !contour->AddLine(d, a))
        return nullptr;
    return new vcCadContour(contour.release());
}

bool vcPictureHit(const utImage& picture, const geBox2& frame, const gePoint2& point)
{
    // The size tests are negated so that NaN fails too; they also keep zero out of the divisions
    // below.
    if (frame.IsEmpty() || point.x < frame.minX || point.x > frame.maxX || point.y < frame.minY ||
        point.y > frame.maxY || !(frame.GetWidth() > 0) || !(frame.GetHeight() > 0))
        return false;
    // The right and top edges give the column and row one past the picture: no hit there.
    const double column = std::trunc(picture.GetWidth() * (point.x - frame.minX) / frame.GetWidth());
    // Scales the height above the frame's lower edge to rows: with 200 rows over a frame 50 high,
    // a point 12.3 up gives 49.2, so row 49, and the top edge gives 200, which is refused.
    const double row = std::trunc(picture.GetHeight() * (point.y - frame.minY) / frame.GetHeight());
    if (column < 0 || row < 0 || column >= picture.GetWidth() || row >= picture.GetHeight())
        return false;
    return !picture.IsTransparent(static_cast<int>(column), static_cast<int>(row));
}

bool vcFramePixelRect(vcCadView* view, const vcCadContour* frame, const geMatrix3* matrix, int& left, int& top,
                      int& width, int& height)
{
    if (!view || !frame)
        return false;
    const geBox2 bounds = const_cast<vcCadContour*>(frame)->GetBounds();
    if (bounds.IsEmpty())
        return false;
    gePoint2 topLeft(bounds.minX, bounds.maxY), bottomRight(bounds.maxX, bounds.minY);
    if (matrix) {
        topLeft = matrix->TransformXY(topLeft);
        bottomRight = matrix->TransformXY(bottomRight);
    }
    // Only two opposite corners are mapped, which suits moves, scalings and mirrors but does not
    // describe a turned picture. Under a mirror the corners change sides and the size goes
    // negative: a.x 300 and b.x 100 give width -200.
    const vcPixel a = view->WorldToClient(topLeft), b = view->WorldToClient(bottomRight);
    left = a.x;
    top = a.y;
    width = b.x - a.x;
    height = b.y - a.y;
    return true;
}

int vcSelectedPictureState(vcCadView* view)
{
    vcToolHost* tools = view ? view->GetToolHost() : nullptr;
    if (!tools)
        return 0;
    int mode = 0;
    // The mode counts only when the select tool is active; another tool gives 1, and so does mode
    // 0.
    return tools->IsSelectToolActive(&mode) && mode != 0 ? 2 : 1;
}

vcCadBitmap::vcCadBitmap() = default;

vcCadBitmap::vcCadBitmap(utImage* image, const gePoint2& corner, double width, double height,
                         const std::wstring& fileName)
{
    m_creationMark = 0;
    if (!fileName.empty())
        m_fileName = fileName;
    SetImage(image, corner, width, height);
}

vcCadBitmap::~vcCadBitmap() = default;

// The fade level is kept, and SetImage applies it to the next picture.
void vcCadBitmap::DeletePicture()
{
    m_picture.reset();
    m_frame.reset();
    m_rotated.reset();
    InvalidateBounds();
}

bool vcCadBitmap::SetImage(utImage* image, const gePoint2& corner, double width, double height)
{
    // Ownership is taken before the tests, so each refusal below frees the image. The old picture
    // also goes first, which is why a refusal leaves the object empty.
    std::unique_ptr<utImage> owned(image);
    DeletePicture();
    if (!owned || !owned->IsValid())
        return false;
    if (corner.x == DBL_MAX || corner.y == DBL_MAX || !(width > 0) || !(height > 0))
        return false;
    if (owned->GetBpp() != 8 && !ReduceTo256Colours(*owned))
        return false;
    // Copied before SetFadeLevel changes the picture's own palette, or the original colours would
    // be lost. Entries beyond a short palette stay 0: 16 colours fill 64 of the 1024 bytes.
    m_truePalette.fill(0);
    const std::vector<uint8_t>& palette = owned->GetPalette();
    std::copy_n(palette.begin(), std::min<size_t>(palette.size(), m_truePalette.size()), m_truePalette.begin());
    std::unique_ptr<vcCadContour> frame(vcMakePictureFrame(corner, width, height));
    if (!frame)
        return false;
    m_picture = std::move(owned);
    m_frame = std::move(frame);
    SetFadeLevel(m_fadeLevel);
    return true;
}

bool vcCadBitmap::CopyToMeshModel(cmMeshModel* model, int firstIndex, int lastIndex, uint32_t colour)
{
    if (!m_picture || !model || model->m_columns != m_picture->GetWidth() || model->m_rows != m_picture->GetHeight())
        return false;
    if (!model->MakeHeightImage(*m_picture, firstIndex, lastIndex, colour, 0xFF00))
        return false;
    // The heights' palette is the picture's own now; it is shown faded, or true when selected,
    // as the next drawing decides.
    m_truePalette.fill(0);
    const std::vector<uint8_t>& palette = m_picture->GetPalette();
    std::copy_n(palette.begin(), std::min<size_t>(palette.size(), m_truePalette.size()), m_truePalette.begin());
    // 0 differs from both states a selected picture can want, so the next UpdateDisplayPalette
    // applies the new true palette even though the selection has not changed.
    m_paletteState = 0;
    SetFadeLevel(m_fadeLevel);
    return true;
}

void vcCadBitmap::ApplyPalette(const uint8_t* bgra)
{
    // Passes the picture's own entry count, so a short palette keeps its length although the
    // arrays here have room for 256 entries.
    if (m_picture && m_picture->GetBpp() == 8)
        m_picture->SetPalette(bgra, m_picture->GetPaletteSize());
}

void vcCadBitmap::SetFadeLevel(int level)
{
    if (!m_picture)
        return;
    m_fadeLevel = std::clamp(level, 0, 255);
    std::array<uint8_t, 1024> faded = m_truePalette;
    // Goes entry by entry and leaves the fourth byte alone. At level 120 a byte of 50 becomes 170,
    // 150 stops at 230, and 240 stays.
    for (size_t k = 0; k < faded.size(); k += 4)
        for (size_t ch = 0; ch < 3; ++ch)
            if (faded[k + ch] < FadeCeiling)
                faded[k + ch] = static_cast<uint8_t>(std::min(faded[k + ch] + m_fadeLevel, FadeCeiling));
    ApplyPalette(faded.data());
}

bool vcCadBitmap::UpdateDisplayPalette(vcCadView* view)
{
    // An unselected picture in state 0 counts as faded already, so ordinary repaints leave the
    // palette alone.
    if (!m_picture || (!IsSelected() && m_paletteState == 0))
        return true;
    if (IsSelected()) {
        const int wanted = vcSelectedPictureState(view);
        if (wanted == 0)
            return false;
        // States 1 and 2 show the same colours; they are kept apart because Draw adds the outline
        // only in state 1.
        if (wanted != m_paletteState) {
            ApplyPalette(m_truePalette.data());
            m_paletteState = wanted;
        }
        return true;
    }
    // Reached when the picture was last shown as selected and no longer is.
    SetFadeLevel(m_fadeLevel);
    m_paletteState = 0;
    return true;
}

bool vcCadBitmap::GetPixelRect(vcCadView* view, int& left, int& top, int& width, int& height,
                               const geMatrix3* matrix) const
{
    return vcFramePixelRect(view, m_frame.get(), matrix, left, top, width, height);
}

// A single stretch or rotate bit refuses the whole mask, whatever other bits come with it.
bool vcCadBitmap::SupportsOperation(uint32_t mask) const { return (mask & (vcOpStretch | vcOpRotate)) == 0; }

void vcCadBitmap::Transform(const geMatrix3& m)
{
    if (m_frame)
        m_frame->Transform(m);
    // The bounds come from the frame, so they are stale once it has moved.
    InvalidateBounds();
    if (!m_picture)
        return;
    // Mirrors flip the pixels; a turn is not applied to them: the picture stays upright in its
    // frame's bounds.
    if (m[0].x < 0)
        m_picture->MirrorColumns();
    if (m[1].y < 0)
        m_picture->MirrorRows();
}

void vcCadBitmap::Draw(vcCadView* view, const vcCadLayer* layer, vcCadObjectGroup* owner)
{
    // Level 255 hides the picture altogether, selected or not, and its outline too.
    if (!view || !m_picture || m_fadeLevel >= 255)
        return;
    int left = 0, top = 0, width = 0, height = 0;
    if (GetPixelRect(view, left, top, width, height)) {
        // Must come before DrawPicture, which shows the palette chosen here; it also settles
        // m_paletteState for the outline test below.
        UpdateDisplayPalette(view);
        if (vcCanvas* canvas = view->GetDrawingCanvas())
            canvas->DrawPicture(*m_picture, {left, top, left + width, top + height});
    }
    if (m_paletteState == 1 && m_frame && layer && m_outlineWhenSelected) {
        m_frame->SetSelected(true);
        SelectPen(view, layer);
        m_frame->Draw(view, layer, owner);
    }
}

void vcCadBitmap::DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour)
{
    if (!view || !m_picture)
        return;
    vcCanvas* canvas = view->GetDrawingCanvas();
    // An unselected picture gets no pixels here, only the outline further down.
    if (IsSelected()) {
        int left = 0, top = 0, width = 0, height = 0;
        const bool placed = GetPixelRect(view, left, top, width, height, &m);
        UpdateDisplayPalette(view);
        // Subtracting the mapped origin removes the shift and leaves the direction of the x axis.
        // A quarter turn clockwise gives (0, -1), which atan2 makes -90 and the correction below
        // 270.
        const gePoint2 axis = m.TransformXY({1, 0}) - m.TransformXY({0, 0});
        double angle = std::atan2(axis.y, axis.x) * 180.0 / std::numbers::pi;
        if (angle < 0)
            angle += 360.0;
        // Less than one degree from upright, the mapped rectangle is used, which follows moves and
        // scaling; beyond that a turned copy is made.
        if (angle >= 1.0 && angle <= 359.0) {
            auto rotated = std::make_unique<utImage>();
            if (m_picture->Rotate(angle, *rotated)) {
                m_rotated = std::move(rotated);
                // The turned copy is scaled by the factors from BeginDrag and centred on the point
                // noted there, so BeginDrag has to run first. A copy 240 wide at scale 0.5 gives w
                // 120, drawn from 60 left of the centre to 60 right of it.
                const int w = static_cast<int>(m_dragScaleX * m_rotated->GetWidth());
                const int h = static_cast<int>(m_dragScaleY * m_rotated->GetHeight());
                if (canvas)
                    canvas->DrawPicture(*m_rotated, {m_dragCentreX - w / 2, m_dragCentreY - h / 2,
                                                     m_dragCentreX - w / 2 + w, m_dragCentreY - h / 2 + h});
            }
        } else {
            m_rotated.reset();
            if (placed && canvas)
                canvas->DrawPicture(*m_picture, {left, top, left + width, top + height});
        }
    }
    if (m_frame && m_outlineWhenSelected) {
        m_frame->SetSelected(true);
        m_frame->DrawTransformed(view, m, colour);
    }
}

bool vcCadBitmap::HitTest(vCursorHitQuery& query)
{
    if (!m_picture || !m_frame)
        return false;
    // What counts is the pixel under the point; the query's tolerance and mode play no part.
    if (!vcPictureHit(*m_picture, m_frame->GetBounds(), query.point))
        return false;
    query.SetResult(new vCursorHitInfo(vCursorHitInfo::node, this, query.point, query.point));
    return true;
}

void vcCadBitmap::ShowProperties(vcViewHost& drawing)
{
    if (g_propertiesDialog)
        g_propertiesDialog(drawing, *this);
}

void vcCadBitmap::BeginDrag(vcCadView* view)
{
    // Reset first, so that a picture that cannot be placed does not keep the measures of an
    // earlier drag.
    m_dragScaleX = m_dragScaleY = 1.0;
    m_dragCentreX = m_dragCentreY = 0;
    int left = 0, top = 0, width = 0, height = 0;
    if (!m_picture || !GetPixelRect(view, left, top, width, height))
        return;
    m_dragCentreX = left + width / 2;
    m_dragCentreY = top + height / 2;
    // Client pixels for each picture pixel: 400 columns shown 100 wide give 0.25.
    m_dragScaleX = static_cast<double>(width) / m_picture->GetWidth();
    m_dragScaleY = static_cast<double>(height) / m_picture->GetHeight();
}

void vcCadBitmap::EndDrag(vcCadView* /*view*/) { m_rotated.reset(); }

void vcCadBitmap::RecomputeBounds()
{
    if (!m_frame)
        return;
    const geBox2 frame = m_frame->GetBounds();
    if (!frame.IsEmpty())
        m_bounds.AddBox(frame);
}

void vcCadBitmap::Serialize(CArchive& ar)
{
    vcCadObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(5) << m_creationMark;
        // Without a frame a null pointer is written, and reading then leaves m_frame empty.
        ar << static_cast<const CObject*>(m_frame.get());
        ar << uint8_t(m_picture ? 1 : 0);
        if (m_picture) {
            // The BMP carries the palette applied at this moment, faded or true; the original
            // colours and the state follow separately below.
            std::vector<uint8_t> bmp;
            try {
                if (!m_picture->EncodeBmp(bmp))
                    throw PersistError(L"vcCadBitmap::Serialize - failed to allocate memory");
            } catch (const std::bad_alloc&) {
                throw PersistError(L"vcCadBitmap::Serialize - failed to allocate memory");
            }
            ar << int32_t(1);
            std::vector<uint8_t> packed;
            try {
                // Twice the source size leaves room for data that grows when packed. packedSize
                // goes in as the capacity and comes back as the bytes produced.
                packed.resize(2 * bmp.size());
            } catch (const std::bad_alloc&) {
                throw PersistError(L"vcCadBitmap::Serialize - insufficient memory for compression");
            }
            uint8_t properties[5] = {};
            size_t packedSize = packed.size();
            const int code = g_compressor(bmp.data(), bmp.size(), packed.data(), packedSize, properties);
            if (code == 0) {
                // The 0 stands where an unpacked picture has its size, and so marks the packed
                // form. A BMP of 5000 bytes packed to 1200 is written as 0, 5000, 5, the five
                // property bytes, 1200 and the data.
                ar << int32_t(0) << static_cast<int32_t>(bmp.size()) << int32_t(5);
                ar.Write(properties, 5);
                ar << static_cast<int32_t>(packedSize);
                ar.Write(packed.data(), packedSize);
            } else {
                // The job is still saved: the picture goes in unpacked, as older files hold it.
                utMessageBox(std::wstring(L"Error occured trying to compress bitmap data - writing uncompressed\n\nError = ") +
                                 CompressionText(code),
                             0x30);
                ar << static_cast<int32_t>(bmp.size());
                ar.Write(bmp.data(), bmp.size());
            }
        }
        ar.Write(m_truePalette.data(), m_truePalette.size());
        ar << m_paletteState << m_fadeLevel << m_fileName;
        ar << int32_t(m_picture ? m_picture->GetTransparentIndex() : -1);
        ar << uint8_t(m_outlineWhenSelected ? 1 : 0);
        return;
    }

    int32_t version = 0;
    ar >> version;
    if (version > 5)
        throw PersistError(L"vcCadBitmap::Serialize - wrong version");
    // Done before reading, because a stored null frame or absent picture must not leave the former
    // one in place.
    DeletePicture();
    ar >> m_creationMark;
    bool created = false;
    if (CObject* frame = ar.ReadObject(RUNTIME_CLASS(vcCadContour), &created)) {
        // m_frame becomes the sole owner, so the frame must have been created by this very read;
        // one that another object also holds would be deleted twice.
        RefuseShared(created, "frame");
        m_frame.reset(static_cast<vcCadContour*>(frame));
    }
    uint8_t hasPicture = 0;
    ar >> hasPicture;
    if (hasPicture) {
        int32_t format = 0, size = 0;
        ar >> format >> size;
        std::vector<uint8_t> bmp;
        // Every stored size is checked against what the stream can hold before anything is
        // allocated, and a packed block must unpack to exactly the size it announces.
        if (version >= 5 && size == 0) {
            int32_t rawSize = 0, propertySize = 0, packedSize = 0;
            ar >> rawSize >> propertySize;
            // The raw size cannot be measured against the stream, since packed data is usually
            // smaller than what it yields; the fixed limit of 268435456 bytes bounds it instead.
            if (propertySize != 5 || rawSize <= 0 || uint64_t(rawSize) > kMaxPictureBytes)
                throw PersistError(kDecodeFailed);
            uint8_t properties[5];
            ar.ReadExact(properties, 5);
            ar >> packedSize;
            if (packedSize <= 0 || uint64_t(packedSize) > ar.BytesLeft())
                throw PersistError(kDecodeFailed);
            std::vector<uint8_t> packed;
            try {
                packed.resize(static_cast<size_t>(packedSize));
                bmp.resize(static_cast<size_t>(rawSize));
            } catch (const std::bad_alloc&) {
                throw PersistError(L"vcCadBitmap::Serialize - insufficient memory for decompression");
            }
            ar.ReadExact(packed.data(), packed.size());
            size_t used = packed.size(), produced = bmp.size();
            const int code = cmLzmaUncompress(packed.data(), used, bmp.data(), produced, properties, 5);
            if (code != 0 || produced != bmp.size())
                throw PersistError(kDecodeFailed);
        } else {
            if (size <= 0 || uint64_t(size) > ar.BytesLeft())
                throw PersistError(kDecodeFailed);
            bmp.resize(static_cast<size_t>(size));
            ar.ReadExact(bmp.data(), bmp.size());
        }
        auto picture = std::make_unique<utImage>();
        if (format != 1 || !picture->DecodeBmp(bmp.data(), bmp.size()))
            throw PersistError(kDecodeFailed);
        // Set only after decoding has succeeded, so m_picture does not hold a half-decoded image.
        m_picture = std::move(picture);
    }
    ar.ReadExact(m_truePalette.data(), m_truePalette.size());
    ar >> m_paletteState >> m_fadeLevel;
    m_fileName.clear();
    // Below version 2 there is no file name, below 3 no transparent index and below 4 no outline
    // flag; each then keeps the default set just before its test.
    if (version >= 2)
        ar >> m_fileName;
    int32_t transparent = -1;
    if (version >= 3)
        ar >> transparent;
    // A BMP has no field for a transparent index, so it is put back after decoding.
    if (m_picture && transparent >= 0)
        m_picture->SetTransparentIndex(transparent);
    m_outlineWhenSelected = true;
    if (version >= 4) {
        uint8_t outline = 1;
        ar >> outline;
        m_outlineWhenSelected = outline != 0;
    }
    InvalidateBounds();
}

vcCadBitmap* vcSelectedPicture(const vcSelectionList* selection)
{
    // The count is tested before the head is asked for, so an empty list ends here.
    if (!selection || selection->GetCount() != 1 || IsComponentObject(selection->GetHead()))
        return nullptr;
    auto* picture = dynamic_cast<vcCadBitmap*>(selection->GetHead());
    // Both parts are required, so a caller can use image and frame without testing them.
    return picture && picture->GetImage() && picture->GetFrame() ? picture : nullptr;
}
