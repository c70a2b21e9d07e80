// The scrolled panel that fills a toolbox pane: its groups top to bottom (icon groups and, at
// most, one group holding a form), a picture store keyed by id for icons and captions, and a
// theme that paints the fill and the captions. A click on a link item hands its command to the
// panel's command handler (the toolbox posts it to the main window) unless the program works.
#pragma once
#include <wx/bitmap.h>
#include <wx/scrolwin.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/BramlexTaskPanelPaintManager.h"

class BramlexAppToolbox;
class BramlexTaskPanelGroup;

class BramlexTaskPanel : public wxScrolledWindow {
public:
    explicit BramlexTaskPanel(wxWindow* parent);
    ~BramlexTaskPanel() override;

    BramlexAppToolbox* GetToolbox() const { return m_toolbox; }
    void SetToolbox(BramlexAppToolbox* toolbox) { m_toolbox = toolbox; }

    // A new group after the others; its caption from the string with the id when caption is
    // null.
    BramlexTaskPanelGroup* AddGroup(int id, const wxString* caption = nullptr);
    void RemoveGroup(BramlexTaskPanelGroup* group);
    void RemoveAllGroups();
    bool HasGroup(const BramlexTaskPanelGroup* group) const;
    const std::vector<BramlexTaskPanelGroup*>& GetGroups() const { return m_groups; }

    // Outer margins of the panel and the gap between groups.
    void SetMargins(int left, int top, int right, int bottom, int between);
    wxRect GetMargins() const { return m_margins; }  // x left, y top, width right, height bottom
    int GetGroupGap() const { return m_between; }
    // Places the groups again (after groups or items changed) and repaints.
    void Reposition();

    void AddPicture(int id, const wxBitmap& bitmap) { m_pictures[id] = bitmap; }
    const wxBitmap* GetPicture(int id) const;

    void SetTheme(std::unique_ptr<BramlexTaskPanelPaintManager> theme);
    BramlexTaskPanelPaintManager& GetTheme() { return *m_theme; }

    // Where clicked commands go (the toolbox posts them to the main window).
    void SetCommandHandler(std::function<void(int)> handler) { m_commandHandler = std::move(handler); }
    // Whether a command's link is enabled now (its update rule); all are without one.
    void SetCommandEnabler(std::function<bool(int)> enabler) { m_commandEnabler = std::move(enabler); }
    bool IsCommandEnabled(int id) const { return !m_commandEnabler || m_commandEnabler(id); }
    // The state a link is drawn in: the one learnt at the last idle pass (RefreshCommandStates), so
    // that painting never runs an update rule; a link not yet asked about is asked once.
    bool IsCommandShownEnabled(int id);
    // Posted on a double-click of the background or a group caption (0: none).
    void SetDoubleClickCommand(int id) { m_doubleClickCommand = id; }
    int GetDoubleClickCommand() const { return m_doubleClickCommand; }
    // A link clicked: ignored while the program works.
    void OnItemClicked(int id);
    void OnBackgroundDoubleClick();
    // Repaints the links whose commands changed their enabled state (idle time).
    void RefreshCommandStates();

private:
    void OnPaint(wxPaintEvent&);
    void OnSize(wxSizeEvent&);

    BramlexAppToolbox* m_toolbox = nullptr;
    std::vector<BramlexTaskPanelGroup*> m_groups;
    std::map<int, wxBitmap> m_pictures;
    std::unique_ptr<BramlexTaskPanelPaintManager> m_theme;
    std::function<void(int)> m_commandHandler;
    std::function<bool(int)> m_commandEnabler;
    std::map<int, bool> m_enabledStates;
    int m_doubleClickCommand = 0;
    wxRect m_margins{8, 8, 8, 8};
    int m_between = 10;
};
