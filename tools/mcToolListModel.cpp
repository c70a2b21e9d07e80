/*
 * Keeps a flat, ordered list of tools read from a database file and edits it. A group is just the
 * run of entries from a start marker to its matching end, so removing, copying and dropping go
 * through GroupSpan to take the pair and its members together, while MoveBy swaps single entries.
 * Edits shift the indices but not the tool objects, which is why places for insertion are given as
 * pointers. Load also decides whether Save may write.
 */
#include "tools/mcToolListModel.h"

#include <algorithm>

#include "tools/mcToolGroupMarker.h"
#include "util/utMessageBox.h"
#include "util/utStringConv.h"

namespace {
bool IsStart(const mcTool* t) { return t && t->GetKind() == mcToolGroupStart; }
bool IsEnd(const mcTool* t) { return t && t->GetKind() == mcToolGroupEnd; }
bool IsExpanded(const mcTool* t)
{
    const auto* marker = dynamic_cast<const mcToolGroupMarker*>(t);
    return marker && marker->IsExpanded();
}

// One counter for all models in the program; Save raises it only after a file was really written.
unsigned long& Saves()
{
    static unsigned long saves = 0;
    return saves;
}
}  // namespace

mcToolFileRead mcToolListModel::Load(const std::wstring& path, bool canEdit, utWindowHandle* owner)
{
    m_entries.clear();
    const mcToolFileRead result = mcToolDatabaseFile::ReadToolFile(m_entries, path, owner);
    // A list that was not read completely must not replace the file, or the entries missing from
    // it would be lost. A missing file does not block saving, so the first save can create it.
    m_readOnly = !canEdit || result == mcToolFileRead::Failed || result == mcToolFileRead::LaterVersion
                 || result == mcToolFileRead::LeftOut;
    return result;
}

int mcToolListModel::IndexOf(const mcTool* entry) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].get() == entry)
            return static_cast<int>(i);
    }
    return -1;
}

// The span is half-open: a start at 2 with its end at 5 gives {2, 6}, a single tool at 3 gives {3,
// 4}. An end marker or a group without an end gives an empty span, which Remove and Copy take as a
// refusal.
std::pair<size_t, size_t> mcToolListModel::GroupSpan(size_t index) const
{
    const mcTool* entry = At(index);
    if (!entry || IsEnd(entry))
        return {index, index};
    if (!IsStart(entry))
        return {index, index + 1};
    const size_t end = mcToolDatabaseFile::FindGroupEnd(m_entries, index);
    if (end >= m_entries.size())
        return {index, index};
    return {index, end + 1};
}

// Walks back from the entry before index and skips groups that are already closed. With start A,
// start B, end B and a tool at index 3, the end raises depth to 1, start B lowers it to 0, and
// start A is the answer, 0. At the top level the answer is -1.
int mcToolListModel::ParentGroup(size_t index) const
{
    int depth = 0;
    for (size_t i = std::min(index, m_entries.size()); i-- > 0;) {
        if (IsEnd(m_entries[i].get()))
            ++depth;
        else if (IsStart(m_entries[i].get()) && depth-- == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// The group's own end marker counts as inside, its start marker does not.
bool mcToolListModel::IsInsideGroup(size_t group, size_t inner) const
{
    const auto span = GroupSpan(group);
    return IsStart(At(group)) && inner > span.first && inner < span.second;
}

// Ownership passes to the returned list; the emptied slots are erased only after the whole span
// has been moved out.
mcToolList mcToolListModel::Remove(size_t index)
{
    const auto [first, last] = GroupSpan(index);
    mcToolList removed;
    if (first >= last)
        return removed;
    for (size_t i = first; i < last; ++i)
        removed.push_back(std::move(m_entries[i]));
    m_entries.erase(m_entries.begin() + static_cast<long>(first), m_entries.begin() + static_cast<long>(last));
    return removed;
}

// Without a reference, or into an empty list, the entries go to the front and after plays no part.
// The entries are taken by value, so those of a refused call are destroyed with it. Returns the
// index of the first inserted entry, or -1.
int mcToolListModel::Insert(mcToolList entries, const mcTool* reference, bool after)
{
    size_t at = 0;
    if (reference && !m_entries.empty()) {
        const int index = IndexOf(reference);
        if (index < 0)
            return -1;
        at = static_cast<size_t>(index) + (after ? 1 : 0);
    }
    // All entries are checked before the first is inserted, so a refusal leaves the list as it
    // was.
    for (const auto& entry : entries) {
        if (!entry || IndexOf(entry.get()) >= 0)
            return -1;
    }
    if (entries.empty())
        return -1;
    for (size_t i = 0; i < entries.size(); ++i)
        m_entries.insert(m_entries.begin() + static_cast<long>(at + i), std::move(entries[i]));
    return static_cast<int>(at);
}

int mcToolListModel::Copy(size_t index)
{
    const auto [first, last] = GroupSpan(index);
    if (first >= last)
        return -1;
    mcToolList copies;
    for (size_t i = first; i < last; ++i) {
        // Cloned in the entry's own units, so no length is converted.
        auto copy = m_entries[i]->Clone(m_entries[i]->IsMetric());
        if (!copy)
            return -1;
        // The copy needs its own identity, because DatabaseCopyOf and InitialSelection look tools
        // up by uuid.
        copy->NewUuid();
        copy->SetLocked(false);
        copies.push_back(std::move(copy));
    }
    GiveFreeNamesAndNumbers(copies);
    const mcTool* selected = At(index);
    bool after = true;
    // After a start marker means inside its group. The copy of an opened group therefore becomes
    // its first member, and the copy of a collapsed one goes in front of it.
    if (IsStart(selected))
        after = IsExpanded(selected);
    return Insert(std::move(copies), selected, after);
}

int mcToolListModel::NewGroup(const mcTool* selected, const std::wstring& name)
{
    mcToolList group;
    auto start = std::make_unique<mcToolGroupMarker>(mcToolGroupStart, mcToolData());
    if (!name.empty())
        start->SetName(name);
    group.push_back(std::move(start));
    group.push_back(std::make_unique<mcToolGroupMarker>(mcToolGroupEnd, mcToolData()));
    bool after = true;
    if (IsStart(selected)) {
        const int index = IndexOf(selected);
        // A start directly followed by an end is an empty group; the new group goes into it even
        // when it is collapsed. A collapsed group with members gets the new one in front of it.
        const bool empty = index >= 0 && IsEnd(At(static_cast<size_t>(index) + 1));
        after = empty || IsExpanded(selected);
    }
    return Insert(std::move(group), selected, after);
}

bool mcToolListModel::Drop(size_t dragged, size_t target, bool above)
{
    mcTool* p = At(dragged);
    mcTool* q = At(target);
    if (!p || !q || p == q || IsEnd(p))
        return false;
    // A group cannot land within its own span, since the target would be removed along with it.
    if (IsStart(p) && IsInsideGroup(dragged, target))
        return false;
    // Held as a pointer because Remove below shifts the indices; the tool it points to stays in
    // the list.
    const mcTool* reference = q;
    // Dropped below a collapsed group, a group lands after the whole of it; a tool becomes its
    // first member.
    if (IsStart(p) && IsStart(q) && !above && !IsExpanded(q)) {
        const size_t end = mcToolDatabaseFile::FindGroupEnd(m_entries, target);
        if (end < m_entries.size())
            reference = At(end);
    }
    mcToolList moved = Remove(dragged);
    // Nothing was taken out: the dragged group has no end marker.
    if (moved.empty())
        return false;
    if (Insert(std::move(moved), reference, !above) < 0)
        return false;
    return true;
}

// Only the sign of step counts: above 0 moves one place down, anything else one place up. Returns
// the new index, or -1 at either end of the list.
int mcToolListModel::MoveBy(size_t index, int step)
{
    if (index >= m_entries.size())
        return -1;
    const long other = static_cast<long>(index) + (step > 0 ? 1 : -1);
    if (other < 0 || static_cast<size_t>(other) >= m_entries.size())
        return -1;
    std::swap(m_entries[index], m_entries[static_cast<size_t>(other)]);
    return static_cast<int>(other);
}

bool mcToolListModel::IsKindAllowed(int kind, const std::vector<int>& allowedKinds)
{
    return std::find(allowedKinds.begin(), allowedKinds.end(), kind) != allowedKinds.end();
}

bool mcToolListModel::IsSelectable(const mcTool& entry, const std::vector<int>& allowedKinds)
{
    return IsStart(&entry) || IsKindAllowed(entry.GetKind(), allowedKinds);
}

int mcToolListModel::InitialSelection(const mcTool* preselect, const std::vector<int>& allowedKinds,
                                      bool jobMetric, int preferredKind) const
{
    if (m_entries.empty())
        return -1;
    if (!preselect && preferredKind >= 0 && IsKindAllowed(preferredKind, allowedKinds)) {
        // The inner search falls back to index 0 when the list has no such kind, so the kind found
        // is checked before it is used. A tool of the preferred kind wins even if it is in the
        // other units.
        const int preferred = InitialSelection(nullptr, {preferredKind}, jobMetric);
        if (At(static_cast<size_t>(preferred))->GetKind() == preferredKind)
            return preferred;
    }
    int first = -1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const mcTool* entry = m_entries[i].get();
        if (preselect) {
            // The uuid alone is not enough: the entry must also still be the same tool by its own
            // comparison.
            if (entry->GetUuid() == preselect->GetUuid() && entry->IsSameTool(preselect))
                return static_cast<int>(i);
        } else if (IsKindAllowed(entry->GetKind(), allowedKinds)) {
            // A tool in the job's units before anything else (the groups of the other units'
            // tools, which a list may hold first, included).
            const bool tool = entry->GetKind() != mcToolGroupStart && entry->GetKind() != mcToolGroupEnd;
            if (tool && entry->IsMetric() == jobMetric)
                return static_cast<int>(i);
            if (first < 0)
                first = static_cast<int>(i);
        }
    }
    // With no match the first entry is selected; the list is known not to be empty here.
    return std::max(first, 0);
}

bool mcToolListModel::Save(const std::wstring& path, utWindowHandle* owner) const
{
    // Skipping a read-only list counts as success, so true does not prove that a file was written.
    if (m_readOnly)
        return true;
    if (!mcToolDatabaseFile::WriteToolFile(m_entries, path, owner))
        return false;
    ++Saves();
    return true;
}

unsigned long mcToolListModel::SavedCount() { return Saves(); }

mcToolListModel::Taken mcToolListModel::TakenNamesAndNumbers() const { return TakenNamesAndNumbers(nullptr); }

// Group markers are left out, so their names and numbers block nothing. except leaves out one
// tool, which can then be compared with the others without clashing with itself.
mcToolListModel::Taken mcToolListModel::TakenNamesAndNumbers(const mcTool* except) const
{
    Taken taken;
    for (const auto& entry : m_entries)
        if (entry && entry.get() != except && !IsStart(entry.get()) && !IsEnd(entry.get())) {
            taken.names.push_back(entry->GetName());
            taken.numbers.push_back(entry->GetToolData().GetToolNumber());
        }
    return taken;
}

bool mcToolListModel::IsNameTaken(const std::wstring& name, const std::vector<std::wstring>& taken)
{
    // Names are compared by their keys, here and in FreeName and ToolsNamed, so the three agree on
    // what the same name is.
    const std::wstring key = utNameKey(name);
    return std::any_of(taken.begin(), taken.end(), [&key](const std::wstring& n) { return utNameKey(n) == key; });
}

// Gives back the name itself when it is empty or free, and otherwise the first free numbered one,
// counting from 2.
std::wstring mcToolListModel::FreeName(const std::wstring& name, const std::vector<std::wstring>& taken)
{
    std::vector<std::wstring> keys;
    keys.reserve(taken.size());
    for (const std::wstring& n : taken)
        keys.push_back(utNameKey(n));
    const auto carried = [&keys](const std::wstring& n) {
        return std::find(keys.begin(), keys.end(), utNameKey(n)) != keys.end();
    };
    if (name.empty() || !carried(name))
        return name;
    std::wstring base = name;
    // A trailing number is dropped only if the name before it is taken too. With "Drill" and
    // "Drill 2" taken, "Drill 2" becomes "Drill 3"; with only "Drill 2" taken it becomes "Drill 2
    // 2", as the 2 may belong to the name.
    const size_t digits = name.find_last_not_of(L"0123456789");
    if (digits != std::wstring::npos && digits + 1 < name.size() && name[digits] == L' ' && digits > 0
        && carried(name.substr(0, digits)))
        base = name.substr(0, digits);
    std::wstring free;
    for (int n = 2;; ++n) {
        free = base + L" " + std::to_wstring(n);
        if (!carried(free))
            return free;
    }
}

// Numbers below 1 are raised to 1 first. The search only goes up: 3 with 3, 4 and 6 taken gives 5.
int mcToolListModel::FreeNumber(int number, const std::vector<int>& taken)
{
    number = std::max(number, 1);
    while (std::find(taken.begin(), taken.end(), number) != taken.end())
        ++number;
    return number;
}

std::unique_ptr<mcTool> mcToolListModel::DatabaseCopyOf(const mcTool& tool, const std::wstring& path)
{
    mcToolList entries;
    std::vector<utHeldMessage> unsaid;  // the dialog says what is wrong with the file when it opens
    {
        utHoldMessages quiet(unsaid);
        if (mcToolDatabaseFile::ReadToolFile(entries, path) != mcToolFileRead::Complete)
            return nullptr;
    }
    // The file's entries die with this call, so the match is handed out as a clone in its own
    // units.
    for (const auto& entry : entries)
        if (entry && entry->GetUuid() == tool.GetUuid())
            return entry->Clone(entry->IsMetric());
    return nullptr;
}

// Changes the incoming tools in place, before they join the list, and returns only those that
// changed. Markers are skipped, so groups may share a name.
std::vector<mcToolListModel::Renamed> mcToolListModel::GiveFreeNamesAndNumbers(mcToolList& incoming) const
{
    std::vector<Renamed> renamed;
    Taken taken = TakenNamesAndNumbers();
    for (auto& tool : incoming) {
        if (!tool || IsStart(tool.get()) || IsEnd(tool.get()))
            continue;
        const Renamed was{tool->GetName(), tool->GetName(), tool->GetToolData().GetToolNumber(),
                          tool->GetToolData().GetToolNumber()};
        const std::wstring name = FreeName(was.oldName, taken.names);
        const int number = FreeNumber(was.oldNumber, taken.numbers);
        if (name != was.oldName)
            tool->SetName(name);
        tool->GetToolData().SetToolNumber(number);
        if (name != was.oldName || number != was.oldNumber)
            renamed.push_back({was.oldName, tool->GetName(), was.oldNumber, number});
        // Added to the taken lists so that two incoming tools cannot get the same name or number.
        // The name is read back from the tool, so the list holds what the tool really carries.
        taken.names.push_back(tool->GetName());
        taken.numbers.push_back(number);
    }
    return renamed;
}

// The pointers belong to entries and are valid only as long as its tools are.
std::vector<const mcTool*> mcToolListModel::ToolsNamed(const mcToolList& entries, const std::wstring& name)
{
    std::vector<const mcTool*> named;
    const std::wstring key = utNameKey(name);
    for (const auto& entry : entries)
        if (entry && !IsStart(entry.get()) && !IsEnd(entry.get()) && utNameKey(entry->GetName()) == key)
            named.push_back(entry.get());
    return named;
}
