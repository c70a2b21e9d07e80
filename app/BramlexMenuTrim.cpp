#include "app/BramlexMenuTrim.h"

#include <algorithm>
#include <iterator>

namespace BramlexMenuTrim {
namespace {
// 46 entries as the product lists them (33211 stands twice).
constexpr int kRemoved[] = {881,   33211, 33175, 33179, 33182, 33218, 33211, 33196, 33197, 33265, 33341, 33355,
                            33332, 33340, 33227, 33228, 33237, 33229, 33246, 33247, 33188, 57607, 57609, 57606,
                            33125, 33166, 33168, 33171, 33221, 33172, 33256, 33257, 33258, 33251, 33255, 33359,
                            33360, 33361, 33151, 33141, 33362, 33126, 33129, 33159, 33160, 32889};
}  // namespace

bool IsRemovedCommand(int command)
{
    return std::find(std::begin(kRemoved), std::end(kRemoved), command) != std::end(kRemoved);
}

std::vector<int> RemovedCommands()
{
    std::vector<int> ids;
    for (int id : kRemoved)
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    return ids;
}

void TrimCommandBars(CommandBar& bar)
{
    for (int index = 0; index < bar.GetCount();) {
        if (bar.IsPopup(index)) {
            std::unique_ptr<CommandBar> popup = bar.GetPopupBar(index);
            if (popup) {
                TrimCommandBars(*popup);
                if (popup->GetCount() == 0) {
                    bar.Remove(index);
                    continue;
                }
            }
        } else if (IsRemovedCommand(bar.GetCommand(index))) {
            bar.Remove(index);
            continue;
        }
        ++index;
    }
}

std::unique_ptr<CommandBar> ControlList::GetPopupBar(int index)
{
    Control& control = m_controls[static_cast<size_t>(index)];
    if (!control.hasBar)
        return nullptr;
    return std::make_unique<ControlList>(control.children);
}
}  // namespace BramlexMenuTrim
