/*
 * Owns a contour group, draws it as polylines and stores it in an archive. Changing the group,
 * whether by a caller or by reading, goes through SetGroup, which settles ownership and empties
 * the cached box. ComputeBoundingBox fills that box again from the group's extents and the height.
 */
#include "geometry/vdDrawableContourGroup.h"

#include <memory>
#include <vector>

#include "util/utAppServices.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "geometry/b3dGraphicsView.h"

IMPLEMENT_SERIAL(vdDrawableContourGroup, b3dDrawable, 1)

namespace {
constexpr double InchesPerMillimetre = 0.03937007874;
// The strips sit just below their height so that they do not fight with geometry drawn at it.
constexpr double BoxDrop = 0.0001;
}  // namespace

vdDrawableContourGroup::~vdDrawableContourGroup()
{
    delete m_group;
}

void vdDrawableContourGroup::SetGroup(vdContourGroup* group)
{
    // Setting the group already held must not delete it, since the pointer is stored again just
    // below.
    if (group != m_group)
        delete m_group;
    m_group = group;
    InvalidateBoundingBox();
}

void vdDrawableContourGroup::SetHeight(double z)
{
    m_height = z;
    InvalidateBoundingBox();
}

void vdDrawableContourGroup::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(1);
        ar.WriteObject(m_group);
        ar << m_chordTolerance << m_height << m_colour;
        return;
    }
    int32_t version = 0;
    ar >> version;
    // The text names the group class: files and callers know the message in this form.
    if (version > 1)
        throw PersistError(L"vdContourGroup::Serialize - wrong version");
    bool created = false;
    CObject* obj = ar.ReadObject(RUNTIME_CLASS(vdContourGroup), &created);
    // An object that was not created by this read belongs to something read earlier; taking it
    // would lead to its being deleted twice.
    if (obj && !created)
        throw CArchiveException(CArchiveException::badIndex, "contour group already owned");
    // Holds the new group while the remaining values are read, so an exception there frees it and
    // leaves this object's members unchanged.
    std::unique_ptr<vdContourGroup> group(static_cast<vdContourGroup*>(obj));
    double tol = 0.0, height = 0.0;
    int32_t colour = 0;
    ar >> tol >> height >> colour;
    // This also empties the cached box, which covers the new height set two lines on, as nothing
    // computes the box in between.
    SetGroup(group.release());
    m_chordTolerance = tol;
    m_height = height;
    m_colour = colour;
}

double vdDrawableContourGroup::GetJobChordTolerance() const
{
    // A stored 0.1 gives about 0.003937 in an inch job. Zero and negative values keep their sign
    // and so their meaning.
    return GetAppServices().IsJobMetric() ? m_chordTolerance : m_chordTolerance * InchesPerMillimetre;
}

bool vdDrawableContourGroup::Draw(b3dGraphicsView* view)
{
    if (!m_group)
        return true;
    if (!view)
        return false;
    const double tol = GetJobChordTolerance();
    view->SetPenColour(static_cast<uint32_t>(m_colour));
    std::vector<gePoint2> points;
    for (const vdContour* c : m_group->GetContours()) {
        const int n = c->GetPoints(points, tol);
        if (n > 0)
            view->DrawPolylineAtHeight(points.data(), m_height, n);
    }
    return true;
}

void vdDrawableContourGroup::ComputeBoundingBox()
{
    m_boundingBox.Reset();
    if (!m_group)
        return;
    geBox2 extents;
    m_group->AddExtentsTo(extents);
    // The box was reset above, so returning here leaves it unset rather than keeping the former
    // extents.
    if (extents.IsEmpty())
        return;
    const double z = m_height - BoxDrop;
    m_boundingBox = geBox3({extents.minX, extents.minY, z}, {extents.maxX, extents.maxY, z});
}
