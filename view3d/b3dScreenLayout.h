// The rectangles of the desktop's display monitors, so that the program can tell whether a saved
// window layout still fits the screens. Kept in the settings as text and in archives.
#pragma once
#include <string>
#include <vector>

#include "platform/CObject.h"
#include "geometry/b3dRect.h"

class b3dScreenLayout : public CObject {
    DECLARE_SERIAL(b3dScreenLayout)
public:
    b3dScreenLayout() = default;

    // The monitors as the installed display source lists them now, and their union.
    void Refresh();
    void Clear();
    // Appends a monitor and grows the union by it.
    void AddMonitor(const b3dRect& rect);
    // Same monitors in the same order.
    bool IsSameLayout(const b3dScreenLayout& other) const;

    // "1|count|union|monitor|...|", each rectangle as "left top right bottom".
    std::wstring ToText() const;
    // Appends what the text holds (the layout is not cleared first); false at the first part
    // that does not parse, the monitors read so far staying appended.
    bool FromText(const std::wstring& text);
    // False when the section or the key is empty.
    bool WriteToRegistry(const std::wstring& section, const std::wstring& key) const;
    bool ReadFromRegistry(const std::wstring& section, const std::wstring& key);

    void Serialize(CArchive& ar) override;

    const std::vector<b3dRect>& GetMonitors() const { return m_monitors; }
    int GetCount() const { return static_cast<int>(m_monitors.size()); }
    const b3dRect& GetUnion() const { return m_union; }

private:
    std::vector<b3dRect> m_monitors;
    b3dRect m_union;
};
