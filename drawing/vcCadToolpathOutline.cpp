/*
 * Draws, moves, hit-tests and stores a group of contours that can show a picture of the cut in
 * their place. The picture's place comes from m_frame, a contour that is moved with the group and
 * counted in its bounds, while Transform turns or mirrors the pixels to match. The selection tint
 * is written into the pixels themselves, and m_colourState records which tint they carry, so Draw
 * refreshes it through UpdateDisplayColours before painting. Transform also moves the toolpaths
 * whose ids are held.
 */
#include "drawing/vcCadToolpathOutline.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "drawing/vcToolpathPreviewHost.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadView.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"

IMPLEMENT_SERIAL(vcCadToolpathOutline, vcCadObjectGroup, 1)

namespace {
constexpr uint32_t kGreen = 0x00FF00;
// Has static lifetime because GetToolpathId returns a reference to it for an index out of range.
const UUID kNil{};
}  // namespace

vcCadToolpathOutline::vcCadToolpathOutline() = default;
vcCadToolpathOutline::~vcCadToolpathOutline() = default;

bool vcCadToolpathOutline::BuildFromImage(utImage* image, const gePoint2& corner, double width, double height,
                                          bool usePicture)
{
    // Writing the size test as !(width > 0) refuses NaN as well as 0 and negative sizes.
    if (!image || corner.x == DBL_MAX || corner.y == DBL_MAX || !(width > 0) || !(height > 0))
        return false;
    // Ownership passes only here, so an image refused by the checks above still belongs to the
    // caller.
    m_picture.reset(image);
    m_usePicture = usePicture ? 1 : 0;
    m_frame.reset(vcMakePictureFrame(corner, width, height));
    if (!m_frame) {
        m_picture.reset();
        return false;
    }
    InvalidateBounds();
    return true;
}

const UUID& vcCadToolpathOutline::GetToolpathId(int index) const
{
    return index >= 0 && index < GetToolpathIdCount() ? m_toolpathIds[static_cast<size_t>(index)] : kNil;
}

vcCadToolpathOutline* vcCadToolpathOutline::CloneOutline() const
{
    // Held by a smart pointer until the final release, so giving up on a member that cannot be
    // cloned destroys the partial copy.
    auto copy = std::make_unique<vcCadToolpathOutline>();
    copy->CopyAttributes(this);
    for (const vcCadObject* member : GetMembers()) {
        vcCadObject* clone = member->Clone();
        if (!clone)
            return nullptr;
        copy->AddObject(clone);
    }
    if (m_picture)
        copy->m_picture = std::make_unique<utImage>(*m_picture);
    if (m_frame)
        copy->m_frame.reset(static_cast<vcCadContour*>(m_frame->Clone()));
    copy->m_usePicture = m_usePicture;
    copy->m_colourState = m_colourState;
    return copy.release();
}

// Rewrites red and blue from green, which is never changed, so any state can follow any other
// without the tints adding up. Green 100 becomes (100, 100, 100) in state 0, (140, 100, 140) in
// state 2 and (100, 100, 140) otherwise; green 230 lifts to 255, not 270. The picture must exist;
// UpdateDisplayColours checks that first.
void vcCadToolpathOutline::Recolour(int state)
{
    for (int y = 0; y < m_picture->GetHeight(); ++y)
        for (int x = 0; x < m_picture->GetWidth(); ++x) {
            // The background has to stay pure green: in state 0 it would turn into white and no
            // longer match the transparent colour.
            if (m_picture->IsTransparent(x, y))
                continue;
            const uint32_t g = (m_picture->GetPixelColour(x, y) >> 8) & 0xFF;
            const uint32_t lifted = std::min<uint32_t>(g + 40, 255);
            const uint32_t red = state == 2 ? lifted : g, blue = state == 0 ? g : lifted;
            m_picture->SetPixelColour(x, y, red | g << 8 | blue << 16);
        }
}

bool vcCadToolpathOutline::UpdateDisplayColours(vcCadView* view)
{
    // An unselected picture in state 0 already has its plain colours, so the pass over all pixels
    // is skipped.
    if (!m_picture || (!IsSelected() && m_colourState == 0))
        return true;
    if (IsSelected()) {
        const int wanted = vcSelectedPictureState(view);
        // With no tint to apply the pixels and the recorded state stay as they were.
        if (wanted == 0)
            return false;
        if (wanted != m_colourState) {
            Recolour(wanted);
            m_colourState = wanted;
        }
        return true;
    }
    Recolour(0);
    m_colourState = 0;
    return true;
}

bool vcCadToolpathOutline::GetPixelRect(vcCadView* view, int& left, int& top, int& width, int& height,
                                        const geMatrix3* matrix) const
{
    return vcFramePixelRect(view, m_frame.get(), matrix, left, top, width, height);
}

bool vcCadToolpathOutline::SupportsOperation(uint32_t mask) const
{
    return (mask & (vcOpScale | vcOpStretch | vcOpRotate)) == 0;
}

void vcCadToolpathOutline::Transform(const geMatrix3& m)
{
    vcCadObjectGroup::Transform(m);
    if (m_frame)
        m_frame->Transform(m);
    InvalidateBounds();
    // Ids whose toolpath is not found are passed over, and the 3D views are redrawn once after the
    // loop instead of once per toolpath.
    bool moved = false;
    for (const UUID& id : m_toolpathIds)
        if (mcToolpath* toolpath = theToolpathManager.FindToolpath(id)) {
            toolpath->TransformMoves(m);
            moved = true;
        }
    if (moved)
        if (vcToolpathPreviewHost* previews = vcToolpathPreviewHost::GetActive())
            previews->Redraw3dViews();
    if (!m_picture)
        return;
    if (m[0].y != 0) {
        // The clamp keeps rounding such as 1.0000001 from making asin return NaN. A value of 1
        // gives 90 degrees and -1 gives -90.
        const double angle = std::asin(std::clamp(m[0].y, -1.0, 1.0)) * 180.0 / std::numbers::pi;
        if (std::abs(std::abs(angle) - 90.0) <= 0.1) {
            if (angle < 0)
                m_picture->RotateLeft();
            else
                m_picture->RotateRight();
            // The mirror tests must not run after a quarter turn: m[0].x is then about 0, and a
            // rounding error of either sign could mirror the picture.
            return;
        }
    }
    // Both tests can apply: a half turn has -1 in both places, and mirroring columns and rows
    // together is that half turn.
    if (m[0].x < 0)
        m_picture->MirrorColumns();
    if (m[1].y < 0)
        m_picture->MirrorRows();
}

void vcCadToolpathOutline::Draw(vcCadView* view, const vcCadLayer* layer, vcCadObjectGroup* owner)
{
    if (!view)
        return;
    if (!owner)
        owner = this;
    if (m_picture) {
        int left = 0, top = 0, width = 0, height = 0;
        if (GetPixelRect(view, left, top, width, height)) {
            // Done just before painting, so a change of selection shows at the next draw without a
            // separate notification.
            UpdateDisplayColours(view);
            if (vcCanvas* canvas = view->GetDrawingCanvas())
                canvas->DrawPicture(*m_picture, {left, top, left + width, top + height});
        }
    }
    if (m_usePicture && IsSelected() && m_frame) {
        m_frame->SetSelected(true);
        SelectPen(view, layer);
        m_frame->Draw(view, layer, owner);
    }
    // The picture stands in for the contours only when it exists and the flag is set. With the
    // flag clear the contours are drawn over it, and with no picture they are drawn alone.
    if (m_picture && m_usePicture)
        return;
    vcCadObjectGroup::Draw(view, layer, owner);
}

void vcCadToolpathOutline::DrawTransformed(vcCadView* view, const geMatrix3& m, uint32_t colour)
{
    // A selected outline shown as a picture is previewed by its frame alone; the pixels are not
    // redrawn at the transformed place.
    if (m_picture && m_usePicture && IsSelected()) {
        if (m_frame) {
            m_frame->SetSelected(true);
            m_frame->DrawTransformed(view, m, colour);
        }
        return;
    }
    vcCadObjectGroup::DrawTransformed(view, m, colour);
}

bool vcCadToolpathOutline::HitTest(vCursorHitQuery& query)
{
    if (vcCadObjectGroup::HitTest(query))
        return true;
    // The frame is needed as well as the picture, since its bounds tell where the pixels lie in
    // the drawing.
    if (!m_picture || !m_frame || !vcPictureHit(*m_picture, m_frame->GetBounds(), query.point))
        return false;
    query.SetResult(new vCursorHitInfo(vCursorHitInfo::node, this, query.point, query.point));
    return true;
}

void vcCadToolpathOutline::RecomputeBounds()
{
    // The group's part comes first, and the frame then widens its result. An empty frame box is
    // left out.
    vcCadObjectGroup::RecomputeBounds();
    if (m_frame) {
        const geBox2 frame = m_frame->GetBounds();
        if (!frame.IsEmpty())
            m_bounds.AddBox(frame);
    }
}

void vcCadToolpathOutline::Serialize(CArchive& ar)
{
    vcCadObjectGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(2) << static_cast<int32_t>(m_toolpathIds.size());
        for (const UUID& id : m_toolpathIds) {
            uint8_t bytes[16];
            utUuidToBytes(id, bytes);
            ar.Write(bytes, 16);
        }
        ar << uint8_t(m_usePicture ? 1 : 0);
        ar << static_cast<const CObject*>(m_frame.get());
        // This byte tells the reader whether a picture block follows: format, byte size, then the
        // BMP data. The reading branch must take the fields in the same order.
        ar << uint8_t(m_picture ? 1 : 0);
        if (m_picture) {
            std::vector<uint8_t> bmp;
            if (!m_picture->EncodeBmp(bmp))
                throw PersistError(L"vcCadToolpathOutline::Serialize - failed to allocate memory");
            ar << int32_t(1) << static_cast<int32_t>(bmp.size());
            ar.Write(bmp.data(), bmp.size());
        }
        ar << m_colourState;
        return;
    }
    int32_t version = 0, count = 0;
    ar >> version;
    if (version > 2)
        throw PersistError(L"vcCadToolpathOutline::Serialize - wrong version");
    ar >> count;
    // Each id takes 16 bytes. The count is widened before multiplying because 268435456 * 16 would
    // wrap to 0 in 32 bits and pass the test.
    if (count < 0 || uint64_t(count) * 16 > ar.BytesLeft())
        throw CArchiveException(CArchiveException::badIndex, "toolpath id count");
    for (int32_t k = 0; k < count; ++k) {
        uint8_t bytes[16];
        ar.ReadExact(bytes, 16);
        UUID id;
        utUuidFromBytes(id, bytes);
        m_toolpathIds.push_back(id);
    }
    uint8_t use = 1;
    ar >> use;
    m_usePicture = use != 0;
    bool created = false;
    m_frame.reset();
    if (CObject* frame = ar.ReadObject(RUNTIME_CLASS(vcCadContour), &created)) {
        // The frame goes into a unique_ptr, so it must be an object this read created and not one
        // that something else already holds.
        RefuseShared(created, "frame");
        m_frame.reset(static_cast<vcCadContour*>(frame));
    }
    uint8_t hasPicture = 0;
    ar >> hasPicture;
    m_picture.reset();
    if (hasPicture) {
        int32_t format = 0, size = 0;
        ar >> format >> size;
        // The stored size is bounded by what the stream holds before anything is allocated.
        if (size <= 0 || uint64_t(size) > ar.BytesLeft())
            throw PersistError(L"vcCadToolpathOutline::Serialize - failed to decode bitmap");
        std::vector<uint8_t> bmp(static_cast<size_t>(size));
        ar.ReadExact(bmp.data(), bmp.size());
        auto picture = std::make_unique<utImage>();
        if (format != 1 || !picture->DecodeBmp(bmp.data(), bmp.size()))
            throw PersistError(L"vcCadToolpathOutline::Serialize - failed to decode bitmap");
        // Transparency is set again after decoding, as drawing and Recolour both rely on the
        // background being recognised.
        picture->SetTransparentIndex(0);
        picture->SetTransparentColour(kGreen);
        m_picture = std::move(picture);
    }
    // Data before version 2 has no colour state, so it starts as untinted.
    m_colourState = 0;
    if (version >= 2)
        ar >> m_colourState;
    // The frame was read after the group's part and adds to the bounds, so they have to be worked
    // out anew.
    InvalidateBounds();
}
