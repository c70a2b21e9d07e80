// Lead-in and lead-out moves and an overcut on closed contours: extra spans (line or arc, on the
// side the caller chooses) cut as part of the contour, shortened where they would cross any contour
// of the group. Kept on the toolpath under the "_mcld" keys and by the profile form in its settings.
#pragma once
#include <cstdint>
#include <string>

#include "toolpath/mcParameterRecord.h"

class utParameterObject;
class vdContour;
class vdContourGroup;

enum mcLeadType { mcLeadLine = 0, mcLeadArc = 1 };

class mcLeadData {
public:
    static constexpr int32_t Version = 1;

    // The defaults of the job's units.
    mcLeadData();
    mcLeadData(const mcLeadData& other) = default;
    mcLeadData& operator=(const mcLeadData& other) = default;

    bool WriteParameters(utParameterObject* object) const;
    // False without "_mcldVersion"; missing keys are added with the current values.
    bool ReadParameters(utParameterObject* object);
    void SaveToRegistry(const std::wstring& section) const;
    void LoadFromRegistry(const std::wstring& section);

    // A new owning group in which every closed contour carries its leads (open contours are
    // copied as they are); null for an empty or missing group or when a join fails. The leads lie
    // right of the direction of travel, or left with leftSide set. trimmed tells whether any lead
    // was shortened or dropped.
    vdContourGroup* ApplyLeads(const vdContourGroup* group, bool leftSide, bool& trimmed) const;
    // The contour with its lead-in, overcut and lead-out joined on; a copy for an open contour;
    // null when a join fails.
    vdContour* ApplyLeadsToContour(const vdContour& contour, const vdContourGroup& group, bool leftSide,
                                   bool& trimmed) const;
    // The lead-in as the tool runs it (ending at the contour's start), trimmed; null for none.
    vdContour* BuildLeadIn(const vdContour& contour, const vdContourGroup& group, bool leftSide,
                           bool& trimmed) const;
    // The lead-out from the end of from (the contour or its overcut), trimmed against the group;
    // null for none.
    vdContour* BuildLeadOut(const vdContour& from, const vdContour& contour, const vdContourGroup& group,
                            bool leftSide, bool& trimmed) const;
    // The first overcut distance of a closed contour, copied span by span; null for none.
    vdContour* BuildOvercut(const vdContour& contour) const;
    // Shortens lead (taken over) where it crosses a contour of the group, or drops it when it lies
    // on the wrong side of its contour. The lead as it is, a shortened new one, or null.
    static vdContour* TrimLead(vdContour* lead, const vdContour& contour, const vdContourGroup& group,
                               bool leftSide, bool leadIn, bool& trimmed);
    // Spans 0 to index - 1 of lead and the first fraction (of its length) of span index; null when
    // nothing is left. Parts shorter than the tolerance are left out, or keep the whole span.
    static vdContour* CutLeadAt(const vdContour& lead, int index, double fraction, double tolerance);

    bool m_doLeadIn = false;  // leads on: a lead-in, and with it lead-out and overcut
    bool m_doLeadOut = false;
    int32_t m_leadType = mcLeadLine;
    double m_leadLength = 0.0;
    double m_linearAngle = 90.0;  // degrees between a line lead and the contour
    double m_circularRadius = 0.0;
    double m_overcutDistance = 0.0;

private:
    mcRecordLayout Layout() const;
};

bool mcHasLeadParameters(const utParameterObject* object);
