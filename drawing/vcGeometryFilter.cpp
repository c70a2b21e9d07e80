/*
 * Decides contour by contour whether vectors fit the settings, and carries those settings to and
 * from archives and parameter objects. SelectMatching narrows the drawing by layer and sheet and
 * hands the remaining objects to ObjectPasses, which turns an object into contours and tests them
 * with ContourPasses. Lengths are held in the job's units, so constants come in metric and inch
 * pairs and ReadParameters converts what was stored in the other unit. The functions at the end
 * share one replaceable dialog runner.
 */
#include "drawing/vcGeometryFilter.h"

#include <cmath>
#include <cwctype>
#include <map>
#include <memory>
#include <utility>

#include "util/utAppServices.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "geometry/veEntityGroup.h"
#include "drawing/CircleShapes.h"
#include "drawing/RectangleEllipseShapes.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "util/utParameter.h"
#include "util/utParameterObject.h"
#include "util/utStringConv.h"

IMPLEMENT_SERIAL(vcGeometryFilter, CObject, 1)

namespace {
constexpr const wchar_t* kVersion = L"_vcgfVersion";

// The class library's element count: 16 bits, or 0xFFFF and 32 bits for larger counts.
void WriteCount(CArchive& ar, uint32_t count)
{
    // 0xFFFF itself must take the long form, as the reader treats it as the marker: 65534 is
    // written in two bytes, 65535 and 70000 in six.
    if (count < 0xFFFF) {
        ar << static_cast<uint16_t>(count);
        return;
    }
    ar << static_cast<uint16_t>(0xFFFF) << count;
}

uint32_t ReadCount(CArchive& ar)
{
    uint16_t small = 0;
    ar >> small;
    if (small != 0xFFFF)
        return small;
    uint32_t count = 0;
    ar >> count;
    return count;
}

uint8_t Byte(bool on)
{
    return on ? 1 : 0;
}

// The slack of every diameter comparison: a thousandth of a millimetre, in the job's units.
double DiameterSlack(bool metric)
{
    // 0.001 mm divided by 25.4 is 0.0000394 inch, rounded up here to 0.00004.
    return metric ? 0.001 : 0.00004;
}

// The number of a "_vcgfLayerName%d" key, or -1 for any other name.
int64_t LayerNameIndex(const std::wstring& name)
{
    static const std::wstring prefix = L"_vcgfLayerName";
    // The bare prefix is refused too, since it carries no number.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    int64_t index = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        // The limit is tested before the multiplication, so index is at most INT32_MAX when it
        // grows tenfold and cannot overflow 64 bits, however many digits the name has.
        // "_vcgfLayerName12" gives 12, "_vcgfLayerName1x" gives -1.
        if (!std::iswdigit(name[i]) || index > INT32_MAX)
            return -1;
        index = index * 10 + (name[i] - L'0');
    }
    return index;
}

uiGeometrySelectorRunner& SelectorRunner()
{
    // Created empty on first use, so installing a runner does not depend on the order in which
    // static objects are initialised.
    static uiGeometrySelectorRunner runner;
    return runner;
}
}  // namespace

vcGeometryFilter::vcGeometryFilter()
{
    // The tolerance follows the job's units at the moment of construction; a later change of units
    // does not reach it.
    m_circleTolerance = GetAppServices().IsJobMetric() ? 0.01 : 0.004;
}

void vcGeometryFilter::SetToolDiameter(double diameter)
{
    // The flag and the value are set together: a diameter of 0 or below clears both, so an old
    // tool's size cannot go on matching.
    m_allowToolDia = diameter > 0.0;
    m_toolDia = m_allowToolDia ? diameter : 0.0;
}

bool vcGeometryFilter::IsActive() const
{
    if (!m_selectOpen && !m_selectClosed)
        return false;
    // A list of layers is a restriction of its own, so with one the shape settings need not narrow
    // anything further.
    if (m_onlyOnLayers && !m_layerNames.empty())
        return true;
    if (m_allowOpen && m_selectOpen)
        return true;
    // Closed vectors without the circle restriction are enough. With it, at least one way to match
    // a circle must be on, and a diameter match counts only with a diameter above 0.
    return m_selectClosed && (!m_selectCircles || m_circleMatchAll || (m_matchCircleDia && m_circleDia > 0.0) ||
                              (m_matchToolDia && m_toolDia > 0.0));
}

bool vcGeometryFilter::AcceptsLayer(const vcCadLayer* layer) const
{
    if (!layer || layer->IsSystemLayer() || !layer->IsVisible())
        return false;
    if (!m_onlyOnLayers)
        return true;
    for (const std::wstring& name : m_layerNames)
        if (utSameName(name, layer->GetName()))
            return true;
    return false;
}

bool vcGeometryFilter::ContourPasses(const vdContour* contour, bool& open) const
{
    // Set before the first return, so the caller gets a defined value for rejected contours as
    // well; it turns true for an open contour even when that contour is then refused.
    open = false;
    if (!contour || contour->IsEmpty() || contour->IsPoint())
        return false;
    if (!contour->IsClosed()) {
        open = true;
        return m_allowOpen && m_selectOpen;
    }
    if (!m_selectClosed)
        return false;
    if (!m_selectCircles)
        return true;
    const bool metric = GetAppServices().IsJobMetric();
    const geBox2& box = contour->GetExtents();
    const double width = box.GetWidth();
    const double height = box.GetHeight();
    const double slack = DiameterSlack(metric);
    // An ellipse counts as a circle when its box is square within the slack: in a metric job 10 by
    // 10.0005 does, 10 by 10.002 does not. The box width then serves as the diameter in the
    // comparisons below.
    const bool circle = IsCircleContour(*contour) || (IsEllipseContour(*contour) && std::fabs(width - height) < slack);
    if (!circle)
        return false;
    if (m_circleMatchAll)
        return true;
    // The same thousandth of a millimetre in an inch job: an inch's 0.0254 here would let a
    // quarter-inch filter take 0.27-inch holes.
    if (m_allowToolDia && m_matchToolDia && m_toolDia > 0.0 && std::fabs(width - m_toolDia) < slack)
        return true;
    // The entered diameter gets the circle tolerance on top of the slack. In a metric job with
    // diameter 6 and tolerance 0.01 the limit is 0.011, so a width of 6.010 passes and 6.012
    // fails.
    return m_matchCircleDia && m_circleDia > 0.0 && std::fabs(width - m_circleDia) < m_circleTolerance + slack;
}

bool vcGeometryFilter::ObjectPasses(vcCadObject& object, int& openCount, int& closedCount) const
{
    vdContourGroup contours;
    bool allMarked = true;
    const double tolerance = GetAppServices().IsJobMetric() ? 0.1 : 0.004;
    if (!object.AppendContours(contours, tolerance, &allMarked))
        return false;
    // Counted locally first, so an object that fails halfway adds nothing to the caller's totals.
    int open = 0, closed = 0;
    bool any = false;
    for (const vdContour* contour : contours.GetContours()) {
        bool isOpen = false;
        if (!ContourPasses(contour, isOpen)) {
            // With only closed vectors selected, a group of two closed contours and one open one
            // passes and adds 2 to the closed count when mixed groups are accepted; otherwise the
            // open contour rejects the whole object.
            if (!m_mixedGroupsOk)
                return false;
            continue;
        }
        any = true;
        ++(isOpen ? open : closed);
    }
    // Reached with nothing passed when the object gave no contours, or when mixed groups are
    // accepted and every contour failed.
    if (!any)
        return false;
    openCount += open;
    closedCount += closed;
    return true;
}

veEntityGroup* vcGeometryFilter::SelectMatching(vcCadLayerManager* layers, int& openCount, int& closedCount) const
{
    // Returns before the counts are reset, so they keep the caller's values in this case.
    if (!layers || !IsActive())
        return nullptr;
    openCount = 0;
    closedCount = 0;
    auto group = std::make_unique<veEntityGroup>();
    const int32_t sheet = layers->GetCurrentSheet();
    for (vcCadLayer* layer : layers->GetLayers()) {
        if (!AcceptsLayer(layer))
            continue;
        for (vcCadObject* object : layer->GetObjects())
            if (object && object->GetSheetIndex() == sheet && ObjectPasses(*object, openCount, closedCount))
                group->AddGuid(object->GetGuid());
    }
    // The group is still owned here and is deleted on this return; only a group with members is
    // released to the caller.
    if (group->GetCount() == 0)
        return nullptr;
    return group.release();
}

void vcGeometryFilter::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The order and width of these fields are the file format. The loading half below must
        // read them in exactly this sequence, and another field needs a new version.
        ar << Version << Byte(m_filterUsed) << Byte(m_allowOpen) << Byte(m_allowToolDia) << Byte(m_selectOpen)
           << Byte(m_selectClosed) << Byte(m_onlyOnLayers);
        WriteCount(ar, static_cast<uint32_t>(m_layerNames.size()));
        for (const std::wstring& name : m_layerNames)
            ar << name;
        ar << Byte(m_selectCircles) << Byte(m_circleMatchAll) << Byte(m_matchToolDia) << Byte(m_matchCircleDia)
           << m_circleDia << m_toolDia << m_circleTolerance;
        return;
    }
    int32_t version = 0;
    ar >> version;
    // Tested before any member is assigned, so a refused version leaves the filter as it was.
    if (version > Version)
        throw PersistError(L"vcGeometryFilter::Serialize - wrong version");
    auto flag = [&ar] {
        uint8_t b = 0;
        ar >> b;
        return b != 0;
    };
    m_filterUsed = flag();
    m_allowOpen = flag();
    m_allowToolDia = flag();
    m_selectOpen = flag();
    m_selectClosed = flag();
    m_onlyOnLayers = flag();
    const uint32_t count = ReadCount(ar);
    // The count comes from the archive, so it is checked before the loop relies on it.
    ar.CheckCount(count, 1);
    // Names are collected aside and moved in when all are read; if a read throws on the way, the
    // previous list is still whole.
    std::vector<std::wstring> names;
    for (uint32_t i = 0; i < count; ++i) {
        std::wstring name;
        ar >> name;
        names.push_back(std::move(name));
    }
    m_layerNames = std::move(names);
    m_selectCircles = flag();
    m_circleMatchAll = flag();
    m_matchToolDia = flag();
    m_matchCircleDia = flag();
    ar >> m_circleDia >> m_toolDia >> m_circleTolerance;
}

bool vcGeometryFilter::WriteParameters(utParameterObject* o) const
{
    if (!o)
        return false;
    o->SetInt(kVersion, Version);
    o->SetBool(L"_vcgfInMM", GetAppServices().IsJobMetric());
    o->SetBool(L"_vcgfFilterUsed", m_filterUsed);
    o->SetBool(L"_vcgfMixedGroupsOk", m_mixedGroupsOk);
    o->SetBool(L"_vcgfAllowOpen", m_allowOpen);
    o->SetBool(L"_vcgfAllowToolDia", m_allowToolDia);
    o->SetBool(L"_vcgfSelectOpen", m_selectOpen);
    o->SetBool(L"_vcgfSelectClosed", m_selectClosed);
    o->SetBool(L"_vcgfOnlyOnLayers", m_onlyOnLayers);
    o->SetBool(L"_vcgfSelectCircles", m_selectCircles);
    o->SetBool(L"_vcgfCircMatchAll", m_circleMatchAll);
    o->SetBool(L"_vcgfMatchToolDia", m_matchToolDia);
    o->SetBool(L"_vcgfMatchCircleDia", m_matchCircleDia);
    o->SetDouble(L"_vcgfCircDia", m_circleDia);
    o->SetDouble(L"_vcgfToolDia", m_toolDia);
    o->SetDouble(L"_vcgfCircTol", m_circleTolerance);
    o->SetInt(L"_vcgfNumLayers", static_cast<int32_t>(m_layerNames.size()));
    for (size_t i = 0; i < m_layerNames.size(); ++i)
        o->SetString(L"_vcgfLayerName" + std::to_wstring(i), m_layerNames[i]);
    return true;
}

bool vcGeometryFilter::ReadParameters(utParameterObject* o)
{
    if (!HasStoredGeometryFilter(o))
        return false;
    const bool metric = GetAppServices().IsJobMetric();
    // Without the unit key the lengths are taken to be in the job's units and are not converted.
    const bool storedMetric = o->GetBool(L"_vcgfInMM", metric);
    m_filterUsed = o->GetBool(L"_vcgfFilterUsed", m_filterUsed);
    m_mixedGroupsOk = o->GetBool(L"_vcgfMixedGroupsOk", m_mixedGroupsOk);
    m_allowOpen = o->GetBool(L"_vcgfAllowOpen", m_allowOpen);
    m_allowToolDia = o->GetBool(L"_vcgfAllowToolDia", m_allowToolDia);
    m_selectOpen = o->GetBool(L"_vcgfSelectOpen", m_selectOpen);
    m_selectClosed = o->GetBool(L"_vcgfSelectClosed", m_selectClosed);
    m_onlyOnLayers = o->GetBool(L"_vcgfOnlyOnLayers", m_onlyOnLayers);
    m_selectCircles = o->GetBool(L"_vcgfSelectCircles", m_selectCircles);
    m_circleMatchAll = o->GetBool(L"_vcgfCircMatchAll", m_circleMatchAll);
    m_matchToolDia = o->GetBool(L"_vcgfMatchToolDia", m_matchToolDia);
    m_matchCircleDia = o->GetBool(L"_vcgfMatchCircleDia", m_matchCircleDia);
    m_circleDia = o->GetDouble(L"_vcgfCircDia", m_circleDia);
    m_toolDia = o->GetDouble(L"_vcgfToolDia", m_toolDia);
    m_circleTolerance = o->GetDouble(L"_vcgfCircTol", m_circleTolerance);
    // The count comes from the file: only names that are there are read, in their order, so a
    // huge count costs nothing.
    m_layerNames.clear();
    const int32_t layers = o->GetInt(L"_vcgfNumLayers", 0);
    // The map sorts by number, whatever the order of the parameters, so 2 comes before 10. With a
    // count of 3 and only the keys 0 and 2 there, the list gets those two names, closed up. If a
    // number occurs twice, the first one met stays.
    std::map<int64_t, std::wstring> names;
    const utParameterList& list = o->GetParameterList();
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const utParameter* parameter = list.GetAt(i);
        if (!parameter || parameter->GetType() != utParamString)
            continue;
        const int64_t index = LayerNameIndex(parameter->GetName());
        if (index >= 0 && index < layers)
            names.emplace(index, parameter->GetString());
    }
    for (auto& [index, name] : names)
        if (!name.empty())
            m_layerNames.push_back(std::move(name));
    // All three lengths must be converted together. A stored 6.35 mm becomes 0.25 in an inch job,
    // and 0.25 inch becomes 6.35 in a metric one.
    if (storedMetric != metric) {
        const double factor = storedMetric ? 0.03937007874 : 25.4;
        m_circleDia *= factor;
        m_toolDia *= factor;
        m_circleTolerance *= factor;
    }
    return true;
}

bool HasStoredGeometryFilter(utParameterObject* object)
{
    if (!object || !object->HasParameter(kVersion, utParamInt))
        return false;
    object->GetInt(kVersion, 999);
    return true;
}

uiGeometrySelectorRunner uiSetGeometrySelectorRunner(uiGeometrySelectorRunner runner)
{
    // After the swap the parameter holds the former runner, so a caller can put it back later by
    // installing the answer.
    std::swap(SelectorRunner(), runner);
    return runner;
}

bool uiHasGeometrySelector()
{
    return static_cast<bool>(SelectorRunner());
}

bool uiRunGeometrySelector(vcViewHost& drawing, vcGeometryFilter& filter, bool* useFilter)
{
    // A copy: the dialog may install another runner while it runs.
    const uiGeometrySelectorRunner runner = SelectorRunner();
    // The runner is tested first because calling an empty std::function throws.
    return runner && runner(drawing, filter, useFilter);
}
