// The sheet layout of a job: the job rectangle and one placed vcCadSheet per sheet. A new layout
// has one sheet; more come only from stored files.
#pragma once
#include <cstdint>
#include <vector>

#include "drawing/vcCadSheet.h"
#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "geometry/gePoint2.h"
#include "platform/CObject.h"

class vcCadSheetManager : public CObject {
    DECLARE_SERIAL(vcCadSheetManager)
public:
    vcCadSheetManager();
    ~vcCadSheetManager() override;
    vcCadSheetManager(const vcCadSheetManager&) = delete;
    vcCadSheetManager& operator=(const vcCadSheetManager&) = delete;

    // Replaces the origin only when it is set and width and height only when above 0; the gap
    // fraction always. Then places every sheet. True.
    bool SetLayout(const gePoint2& origin, double width, double height, double gapFraction);
    const gePoint2& GetOrigin() const { return m_origin; }
    double GetWidth() const { return m_width; }
    double GetHeight() const { return m_height; }
    double GetGapFraction() const { return m_gapFraction; }
    // The job rectangle is known: origin set, width and height above 0.
    bool IsLayoutSet() const { return !m_origin.IsUnset() && m_width > 0.0 && m_height > 0.0; }

    int GetSheetCount() const { return static_cast<int>(m_sheets.size()); }
    vcCadSheet* GetSheet(int index) const;
    // The box of every sheet's rectangle (empty while the origin is unset).
    geBox2& GetExtents(geBox2& box) const;
    // The first sheet, from 0 or from 1, whose rectangle holds the point strictly; -1 for none.
    int SheetAtPoint(const gePoint2& point, bool includeFirst) const;
    // The job rectangle moved onto a sheet.
    geBox2 GetSheetRect(const vcCadSheet& sheet) const;
    void DeleteSheets();

    // Version 1: origin, width, height, gap fraction, layout matrix, the sheets.
    void Serialize(CArchive& ar) override;

private:
    gePoint2 m_origin;
    double m_width = 10.0;
    double m_height = 10.0;
    double m_gapFraction = 0.0;
    geMatrix3 m_layout = geMatrix3::Identity();
    std::vector<vcCadSheet*> m_sheets;
};
