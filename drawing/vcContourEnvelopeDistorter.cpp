/*
 * Builds an envelope distortion from a selection of vector objects and stores it. The constructor
 * first splits guide curves off the end of the list, then turns the remaining artwork into
 * distortable contents, and only then bends the envelope to the guides, since that needs the
 * bounds of the finished contents.
 */
#include "drawing/vcContourEnvelopeDistorter.h"

#include <memory>

#include "drawing/vcDistortableContours.h"
#include "geometry/vdContour.h"
#include "platform/CArchive.h"
#include "platform/CException.h"

IMPLEMENT_SERIAL(vcContourEnvelopeDistorter, vcEnvelopeDistorter, 1)

vcContourEnvelopeDistorter::vcContourEnvelopeDistorter() = default;

vcContourEnvelopeDistorter::vcContourEnvelopeDistorter(const std::vector<vcCadObject*>& objects, double tolerance,
                                                       int guideCount)
{
    if (objects.empty() || !(tolerance > 0.0))
        return;
    std::vector<vcCadObject*> artwork = objects;
    const vdContour* firstCurve = nullptr;
    const vdContour* secondCurve = nullptr;
    // The size tests keep at least one object as artwork. From {A, B, C} with two guides, B
    // becomes the first curve, C the second and A the artwork; from {B, C} only C is taken.
    if (guideCount > 0 && artwork.size() > 1 && IsDistortableOpenContour(artwork.back())) {
        firstCurve = artwork.back()->GetContour();
        artwork.pop_back();
        if (guideCount > 1 && artwork.size() > 1 && IsDistortableOpenContour(artwork.back())) {
            // With two, the curve selected before the last is the first one.
            secondCurve = firstCurve;
            firstCurve = artwork.back()->GetContour();
            artwork.pop_back();
        }
    }
    geBox2 box;
    auto contents = std::make_unique<vcDistortableContours>(artwork, tolerance, &m_allMarked, &box);
    if (contents->IsEmpty())
        return;
    if (!InitialiseFromBox(contents.release(), &box, nullptr) || !firstCurve)
        return;
    geBox2 bounds;
    if (!GetContents()->GetBounds(bounds))
        return;
    int corners[4];
    std::unique_ptr<vdContour> envelope(BuildEnvelopeContour(firstCurve, secondCurve, bounds.GetHeight(), corners));
    if (envelope && !InitialiseEnvelope(envelope.get(), corners))
        Clear();
}

void vcContourEnvelopeDistorter::Serialize(CArchive& ar)
{
    // The base class part comes first both ways, so reading must keep this order to find the
    // version number.
    vcEnvelopeDistorter::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(1);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != 1)
        throw PersistError(L"vcContourEnvelopeDistorter::Serialize - wrong version");
}
