/*
 * Removes menu entries by command id from any bar that implements CommandBar. TrimCommandBars
 * walks the tree depth first, testing each plain control against the fixed table and a caller's
 * extra list, which WebCommandsWithoutAddress can supply. ControlList offers the same interface
 * over nested vectors and edits them in place, so the walk is the same for real menus and plain
 * models.
 */
#include "app/BramlexMenuTrim.h"

#include <algorithm>
#include <iterator>
#include "app/BramlexFrameLayout.h"
#include "util/controls/utCommandIds.h"

namespace BramlexMenuTrim {
namespace {
// 46 entries as the product lists them (33211 stands twice).
constexpr int kRemoved[] = {cmd::NewJobFromClipboard,
                            cmd::Retired33211,
                            cmd::Retired33175,
                            cmd::Retired33179,
                            cmd::Retired33182,
                            cmd::Retired33218,
                            cmd::Retired33211,
                            cmd::Retired33196,
                            cmd::Retired33197,
                            cmd::DistortComponent,
                            cmd::SplitComponent,
                            cmd::TraceComponentOutline,
                            cmd::MergeComponents,
                            cmd::Retired33340,
                            cmd::Retired33227,
                            cmd::Retired33228,
                            cmd::Retired33237,
                            cmd::Retired33229,
                            cmd::Retired33246,
                            cmd::ComponentFromSimulation,
                            cmd::TintComponents,
                            cmd::Print,
                            cmd::PrintPreview,
                            cmd::PageSetup,
                            cmd::ImportPicture,
                            cmd::Retired33166,
                            cmd::Retired33168,
                            cmd::Retired33171,
                            cmd::Retired33221,
                            cmd::Retired33172,
                            cmd::FlatView,
                            cmd::WrappedAlongY,
                            cmd::WrappedAlongX,
                            cmd::Options,
                            cmd::Notes,
                            cmd::Retired33359,
                            cmd::Retired33360,
                            cmd::Retired33361,
                            cmd::Retired33151,
                            cmd::SelectLayer,
                            cmd::SelectByGeometry,
                            cmd::Retired33126,
                            cmd::RecalculateAllToolpaths,
                            cmd::Retired33159,
                            cmd::DeleteGuides,
                            cmd::LightOnTheModel};
}  // namespace

bool IsRemovedCommand(int command)
{
    // A linear search, so the table needs no order and its repeated entry does no harm.
    return std::find(std::begin(kRemoved), std::end(kRemoved), command) != std::end(kRemoved);
}

std::vector<int> RemovedCommands()
{
    std::vector<int> ids;
    // Keeps the table's order and drops repeats, so 33211 comes out once, at its first place.
    for (int id : kRemoved)
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    return ids;
}

std::vector<int> WebCommandsWithoutAddress(const std::function<std::wstring(const wchar_t* setting)>& address)
{
    const std::pair<int, const wchar_t*> pages[] = {{cmd::SupportPage, BramlexFrameLayout::SupportPageSetting},
                                                    {cmd::Forum, BramlexFrameLayout::ForumPageSetting},
                                                    {cmd::Tutorials, BramlexFrameLayout::TutorialsPageSetting}};
    std::vector<int> none;
    // An address of only blanks and tabs counts as empty too.
    for (const auto& [command, setting] : pages)
        if (address(setting).find_first_not_of(L" \t") == std::wstring::npos)
            none.push_back(command);
    return none;
}

void TrimCommandBars(CommandBar& bar, const std::vector<int>& alsoRemoved)
{
    // The index advances only when a control stays. With Print at 1 and Options at 2, removing
    // Print moves Options to 1, where the next round tests it; stepping on would skip it. The
    // count is read afresh each round because removals shrink the bar.
    for (int index = 0; index < bar.GetCount();) {
        if (bar.IsPopup(index)) {
            std::unique_ptr<CommandBar> popup = bar.GetPopupBar(index);
            if (popup) {
                // Inner bars are finished before the outer one is judged, so a popup whose
                // submenus all vanish goes as well.
                TrimCommandBars(*popup, alsoRemoved);
                // This also takes out a popup that was empty before the walk.
                if (popup->GetCount() == 0) {
                    // The popup object may still refer to the entry being removed, so it must not
                    // be used after this call.
                    bar.Remove(index);
                    continue;
                }
            }
        } else if (IsRemovedCommand(bar.GetCommand(index)) ||
                   std::find(alsoRemoved.begin(), alsoRemoved.end(), bar.GetCommand(index)) != alsoRemoved.end()) {
            // Reached only by controls that are not popups; a popup's own command id is not
            // tested.
            bar.Remove(index);
            continue;
        }
        ++index;
    }
}

std::unique_ptr<CommandBar> ControlList::GetPopupBar(int index)
{
    // Taken by reference so that the returned bar works on the stored children; with a copy,
    // removals would be lost. The returned bar is valid only while this entry stays where it is in
    // the vector, and the index must be in range, as it is not checked.
    Control& control = m_controls[static_cast<size_t>(index)];
    if (!control.hasBar)
        return nullptr;
    return std::make_unique<ControlList>(control.children);
}
}  // namespace BramlexMenuTrim
