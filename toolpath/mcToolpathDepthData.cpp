/*
 * Turns a cut depth and a stepdown into a pass list under the user's options, and carries list and
 * options to and from a parameter object. The spreading itself, and the text form of the depths,
 * are left to m_depths. Lengths are written in the job's unit together with a flag naming that
 * unit, and reading scales them to the unit of the job then open.
 */
#include "toolpath/mcToolpathDepthData.h"

#include "geometry/mcParameterUnits.h"
#include "util/utParameterObject.h"

namespace {
constexpr int32_t kDepthDataVersion = 1;
}

mcToolpathDepthData::~mcToolpathDepthData() = default;

// m_readFailed is left out, so the target keeps its own flag, unlike with the copy constructor.
mcToolpathDepthData& mcToolpathDepthData::operator=(const mcToolpathDepthData& other)
{
    m_depths = other.m_depths;
    m_useLastPassThickness = other.m_useLastPassThickness;
    m_lastPassThickness = other.m_lastPassThickness;
    m_keepToolStepdown = other.m_keepToolStepdown;
    m_calculated = other.m_calculated;
    return *this;
}

// The start depth survives, since Clear empties only the list. With a last pass of 1, a cut of 10
// and a stepdown of 4, the other 9 are spread as 3, 6 and 9, and 10 is added at the end.
bool mcToolpathDepthData::CalculatePasses(double cutDepth, double stepdown)
{
    m_depths.Clear();
    if (!(stepdown > 0.0)) {
        m_depths.AddDepth(cutDepth);
        return false;
    }
    const bool lastPass = m_useLastPassThickness && m_lastPassThickness > 0.0;
    double total = cutDepth;
    bool exact = m_keepToolStepdown;
    if (lastPass) {
        total = cutDepth - m_lastPassThickness;
        if (total < 0.0) {
            m_depths.AddDepth(cutDepth);
            return false;
        }
        // A last pass overrides the keep-stepdown option: the depth above it is cut in equal
        // passes.
        exact = false;
    }
    // Too many passes: none at all, rather than the whole depth in one.
    if (!m_depths.CalculateFromStepdown(total, stepdown, exact))
        return false;
    if (lastPass)
        m_depths.AddDepth(cutDepth);
    m_calculated = true;
    return true;
}

bool mcToolpathDepthData::WriteParameters(utParameterObject* object) const
{
    if (!object)
        return false;
    object->SetInt(L"_mctddVersion", kDepthDataVersion);
    object->SetBool(L"_mctddInMM", mcJobIsMetric());
    object->SetBool(L"_mctddUseLastPassThickness", m_useLastPassThickness);
    object->SetDouble(L"_mctddLastPassThickness", m_lastPassThickness);
    object->SetBool(L"_mctddKeepToolStepdown", m_keepToolStepdown);
    object->SetDouble(L"_mctddStartDepth", m_depths.GetStartDepth());
    object->SetInt(L"_mctddNumPasses", m_depths.GetCount());
    object->SetString(L"_mctddDepthValues", m_depths.FormatDepthValues());
    return true;
}

bool mcToolpathDepthData::ReadParameters(utParameterObject* object)
{
    if (!HasDepthParameters(object)) {
        m_readFailed = true;
        return false;
    }
    m_readFailed = false;
    const bool job = mcJobIsMetric();
    // A missing unit key counts as the job's own unit.
    const double scale = mcStoredToJobScale(object->GetBool(L"_mctddInMM", job, true));
    m_useLastPassThickness = object->GetBool(L"_mctddUseLastPassThickness", m_useLastPassThickness, true);
    m_keepToolStepdown = object->GetBool(L"_mctddKeepToolStepdown", m_keepToolStepdown, true);
    m_lastPassThickness = object->GetDouble(L"_mctddLastPassThickness", m_lastPassThickness, true) * scale;
    const double startDepth = object->GetDouble(L"_mctddStartDepth", 0.0, true) * scale;
    // ParseDepthValues appends, so the old passes must go first.
    m_depths.Clear();
    m_depths.SetStartDepth(startDepth);
    const int count = object->GetInt(L"_mctddNumPasses", 0, true);
    const std::wstring text = object->GetString(L"_mctddDepthValues", L"", true);
    // A stored count below 1 succeeds with an empty list. On failure, the values read before the
    // bad piece stay in the list.
    if (m_depths.ParseDepthValues(count, text, scale))
        m_calculated = true;
    else
        m_readFailed = true;
    return !m_readFailed;
}

// The version key, held as an integer, is what marks an object as carrying these settings; its
// value is not compared.
bool mcToolpathDepthData::HasDepthParameters(const utParameterObject* object)
{
    return object && object->HasParameter(L"_mctddVersion", utParamInt);
}
