/*
 * Divides the material block into a grid of panels and keeps track of the current one. Rebuild
 * stores the settings, has CalculateSplits find the inner grid lines and BuildPanels make a panel
 * for each cell, then tells the monitors. The block is only borrowed and is not stored, so after a
 * load SetMaterial must come before the next Rebuild. The panels belong to the manager, and
 * pointers from GetPanel end with Clear, Rebuild or the manager itself.
 */
#include "toolpath/mcDicedPanelManager.h"

#include <cmath>
#include <cstdio>

#include "tools/mcMaterialBlock.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "toolpath/mcDicedPanelMonitor.h"

IMPLEMENT_SERIAL(mcDicedPanelManager, CObject, 1)

mcDicedPanelManager::mcDicedPanelManager()
{
    mcDicedPanelMonitor::NotifyAll(&mcDicedPanelMonitor::OnPanelManagerCreated, this);
}

mcDicedPanelManager::mcDicedPanelManager(const mcMaterialBlock* material, double panelWidth, double panelHeight,
                                         int oneSided, const mcDicedBorders& borders)
    : mcDicedPanelManager()
{
    // The delegated constructor has already announced the manager, so monitors hear of its
    // creation while it has no panels; Rebuild then reports them separately.
    m_material = material;
    Rebuild(panelWidth, panelHeight, oneSided, borders);
}

mcDicedPanelManager::~mcDicedPanelManager()
{
    // Emptied and disabled before the notification, so a monitor that looks at the manager finds
    // no panels and no current one.
    Clear();
    m_enabled = false;
    m_current = -1;
    mcDicedPanelMonitor::NotifyAll(&mcDicedPanelMonitor::OnPanelManagerDestroyed, this);
}

void mcDicedPanelManager::Clear()
{
    m_panels.clear();
    m_columnSplits.clear();
    m_rowSplits.clear();
    m_columns = 0;
    m_rows = 0;
}

bool mcDicedPanelManager::Rebuild(double panelWidth, double panelHeight, int oneSided, const mcDicedBorders& borders)
{
    Clear();
    m_panelWidth = panelWidth;
    m_panelHeight = panelHeight;
    m_oneSided = oneSided;
    m_borders = borders;
    // Written as negated comparisons so that a NaN size is refused too. The new settings are
    // already stored at this point, and the old panels are gone.
    if (!(panelWidth > 0.0) || !(panelHeight > 0.0) || !m_material)
        return false;
    CalculateSplits(panelWidth, panelHeight);
    BuildPanels();
    if (m_panels.empty())
        return false;
    mcDicedPanelMonitor::NotifyAll(&mcDicedPanelMonitor::OnPanelsRebuilt, this);
    return true;
}

void mcDicedPanelManager::CalculateSplits(double w, double h)
{
    // A remainder above the tolerance adds one smaller panel: 1000 by 400 gives 3 panels with
    // splits at 400 and 800. 800 by 400 gives 2 with a split at 400. A size larger than the block
    // gives one panel and no split. The tolerance keeps rounding dust from becoming a panel of its
    // own; BuildPanels ends the last panel at the block's edge, so the dust falls to it.
    auto split = [](double total, double size, int& count, std::vector<double>& splits) {
        const double whole = std::floor(total / size);
        count = static_cast<int>(whole);
        if (total - size * whole > 0.00001)
            ++count;
        splits.clear();
        for (int i = 1; i < count; ++i)
            splits.push_back(size * i);
    };
    split(m_material->GetWidth(), w, m_columns, m_columnSplits);
    split(m_material->GetHeight(), h, m_rows, m_rowSplits);
}

void mcDicedPanelManager::BuildPanels()
{
    m_panels.clear();
    m_current = -1;
    const double W = m_material->GetWidth(), H = m_material->GetHeight();
    const bool oneSided = m_oneSided != 0;
    double bottom = 0.0;
    for (int r = 0; r < m_rows; ++r) {
        const double top = r < m_rows - 1 ? m_rowSplits[r] : H;
        double left = 0.0;
        for (int c = 0; c < m_columns; ++c) {
            const double right = c < m_columns - 1 ? m_columnSplits[c] : W;
            mcDicedBorders b;
            // With a left border of 0 and a column overlap of 10, a middle panel grows by 10 on
            // both sides; when one-sided it grows by 0 on the left and 10 on the right, so
            // neighbours overlap from one side only. Rows work the same way with bottom and top.
            b.m_left = c == 0 || oneSided ? m_borders.GetLeft() : m_borders.GetColumnOverlap();
            b.m_right = c < m_columns - 1 ? m_borders.GetColumnOverlap() : m_borders.GetRight();
            b.m_bottom = r == 0 || oneSided ? m_borders.GetBottom() : m_borders.GetRowOverlap();
            b.m_top = r < m_rows - 1 ? m_borders.GetRowOverlap() : m_borders.GetTop();
            // The manager's getters have already turned switched-off borders into 0, so the
            // panel's own switches can all be on.
            b.m_leftOn = b.m_rightOn = b.m_topOn = b.m_bottomOn = true;
            wchar_t name[32];
            std::swprintf(name, 32, L"T%d", static_cast<int>(m_panels.size()) + 1);
            m_panels.push_back(std::make_unique<mcDicedPanel>(name, geBox2({left, bottom}, {right, top}), &b));
            left = right;
        }
        bottom = top;
    }
    if (!m_panels.empty())
        m_current = 0;
}

void mcDicedPanelManager::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    mcDicedPanelMonitor::NotifyAll(&mcDicedPanelMonitor::OnTilingEnabledChanged, this);
}

bool mcDicedPanelManager::SetCurrentPanel(int index)
{
    if (index < 0) {
        m_current = -1;
        return true;
    }
    if (index >= GetPanelCount())
        return false;
    m_current = index;
    mcDicedPanelMonitor::NotifyAll(&mcDicedPanelMonitor::OnCurrentPanelChanged, this);
    return true;
}

mcDicedPanel* mcDicedPanelManager::GetPanel(int index) const
{
    return index >= 0 && index < GetPanelCount() ? m_panels[index].get() : nullptr;
}

// Tests the panel boxes without borders, so a point in an overlap strip still has one owner. A
// point exactly on a split line belongs to neither neighbour and gives -1.
int mcDicedPanelManager::FindPanelAt(const gePoint2& point) const
{
    for (int i = 0; i < GetPanelCount(); ++i)
        if (m_panels[i]->GetPanelBox().ContainsStrictly(point))
            return i;
    return -1;
}

void mcDicedPanelManager::Serialize(CArchive& ar)
{
    constexpr int32_t version = 3;
    if (ar.IsStoring()) {
        ar << version << static_cast<int32_t>(m_columns) << static_cast<int32_t>(m_rows);
        ar << static_cast<int32_t>(m_panels.size());
        for (const auto& p : m_panels)
            ar.WriteObject(p.get());
        ar << static_cast<int32_t>(m_columnSplits.size());
        for (double v : m_columnSplits)
            ar << v;
        ar << static_cast<int32_t>(m_rowSplits.size());
        for (double v : m_rowSplits)
            ar << v;
        m_borders.Serialize(ar);
        ar << static_cast<int32_t>(m_current) << m_panelWidth << m_panelHeight << m_enabled;
        ar << static_cast<int32_t>(m_oneSided);
        return;
    }
    int32_t stored = 0;
    ar >> stored;
    if (stored > version)
        throw PersistError(L"mcDicedPanelManager::Serialize - wrong version");
    int32_t columns = 0, rows = 0, count = 0;
    ar >> columns >> rows >> count;
    if (count < 0)
        throw PersistError(L"mcDicedPanelManager::Serialize - invalid count");
    ar.CheckCount(static_cast<uint64_t>(count), 2);
    m_columns = columns;
    m_rows = rows;
    for (int32_t i = 0; i < count; ++i) {
        bool created = false;
        CObject* obj = ar.ReadObject(RUNTIME_CLASS(mcDicedPanel), &created);
        // The panels go into unique_ptrs; an object that the archive had already handed out would
        // get a second owner and be deleted twice.
        if (obj && !created)
            throw PersistError(L"mcDicedPanelManager::Serialize - invalid object");
        if (obj)
            m_panels.emplace_back(static_cast<mcDicedPanel*>(obj));
    }
    auto readList = [&ar](std::vector<double>& list) {
        int32_t n = 0;
        ar >> n;
        if (n < 0)
            throw PersistError(L"mcDicedPanelManager::Serialize - invalid count");
        ar.CheckCount(static_cast<uint64_t>(n), sizeof(double));
        list.resize(static_cast<size_t>(n));
        for (double& v : list)
            ar >> v;
    };
    readList(m_columnSplits);
    readList(m_rowSplits);
    m_borders.Serialize(ar);
    int32_t current = -1;
    ar >> current >> m_panelWidth >> m_panelHeight;
    m_current = current;
    // Older versions lack these values, and the members keep what they held before the load.
    if (stored >= 2)
        ar >> m_enabled;
    if (stored >= 3) {
        int32_t oneSided = 0;
        ar >> oneSided;
        m_oneSided = oneSided;
    }
}
