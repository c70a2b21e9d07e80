/*
 * Keeps a toolbox's groups and its form state as plain data, with no window calls. IdsToShow works
 * out which commands an icon set contributes, and AddToGroup files them under a group key,
 * creating the group on first use. The visibility methods and the form methods then change flags
 * that a caller reads back.
 */
#include "app/BramlexToolboxModel.h"

#include <algorithm>

const wchar_t* const BramlexToolboxModel::RemoveWhileWorkingText = L"Error: Removing dialog box while app is working !";

std::vector<int> BramlexToolboxModel::IdsToShow(const std::vector<int>& withIcons, const std::vector<int>* list)
{
    // A null list and an empty one differ: null takes the icon ids in reverse, while an empty list
    // yields nothing.
    if (!list)
        return {withIcons.rbegin(), withIcons.rend()};
    std::vector<int> ids;
    // With icons for 10, 11 and 12, the list 12, 0, 99, 10 gives 12, 0, 10. An id listed twice is
    // kept twice.
    for (int id : *list)
        if (IsGap(id) || std::find(withIcons.begin(), withIcons.end(), id) != withIcons.end())
            ids.push_back(id);
    return ids;
}

BramlexToolboxModel::Group& BramlexToolboxModel::AddToGroup(int key, int toolbarId, const std::vector<int>& ids,
                                                            bool* isNew)
{
    Group* group = FindGroup(key);
    if (isNew)
        *isNew = group == nullptr;
    if (!group) {
        // An existing group keeps its first toolbarId. Adding a group can move the vector's
        // storage, so references and pointers from earlier calls must not be kept across this one.
        m_groups.push_back(Group{key, toolbarId, {}, true, true});
        group = &m_groups.back();
    }
    group->commands.insert(group->commands.end(), ids.begin(), ids.end());
    return *group;
}

BramlexToolboxModel::Group* BramlexToolboxModel::FindGroup(int key)
{
    for (Group& group : m_groups)
        if (group.key == key)
            return &group;
    return nullptr;
}

const BramlexToolboxModel::Group* BramlexToolboxModel::FindGroup(int key) const
{
    // The cast is sound because the other overload just searches and changes nothing.
    return const_cast<BramlexToolboxModel*>(this)->FindGroup(key);
}

void BramlexToolboxModel::RemoveGroup(int key)
{
    std::erase_if(m_groups, [key](const Group& group) { return group.key == key; });
}

void BramlexToolboxModel::ShowAllGroups()
{
    for (Group& group : m_groups)
        group.visible = group.expanded = true;
}

void BramlexToolboxModel::CollapseAllGroups()
{
    for (Group& group : m_groups)
        group.visible = group.expanded = false;
}

bool BramlexToolboxModel::HideGroup(int key)
{
    Group* group = FindGroup(key);
    if (!group)
        return false;
    group->visible = group->expanded = false;
    return true;
}

void BramlexToolboxModel::SetForm(bool fullHeight, int width)
{
    m_hasForm = true;
    m_formFullHeight = fullHeight;
    m_formWidth = width;
}

BramlexToolboxModel::Removal BramlexToolboxModel::RemoveForm(bool working)
{
    // Checked before the working flag, so with no form the answer is NoForm even while the program
    // is working.
    if (!m_hasForm)
        return Removal::NoForm;
    if (working)
        return Removal::Refused;
    // A refused removal returns before this, leaving the form state untouched.
    m_hasForm = false;
    m_formFullHeight = false;
    m_formWidth = 0;
    return Removal::Removed;
}
