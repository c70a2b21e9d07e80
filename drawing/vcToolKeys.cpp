#include "drawing/vcToolKeys.h"

#include <cstring>

#include "platform/CObject.h"
#include "platform/vcKeyState.h"

namespace {
constexpr unsigned S = MK_SHIFT;
constexpr unsigned C = MK_CONTROL;

void Add(std::vector<vcToolKey>& keys, int key, std::initializer_list<unsigned> modifiers)
{
    for (unsigned m : modifiers)
        keys.push_back({key, m});
}

std::vector<vcToolKey> EscapeOnly()
{
    return {{VK_ESCAPE, 0}};
}

std::vector<vcToolKey> ArrowKeys()
{
    std::vector<vcToolKey> keys;
    // Shift moves five times as far, Ctrl a fifth.
    for (int arrow : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN})
        Add(keys, arrow, {0, S, C});
    return keys;
}

// Ctrl with a letter is mostly the menus' (Ctrl+V pastes, Ctrl+A selects all): the select tool's
// letters take Ctrl only where no menu wants it.
std::vector<vcToolKey> SelectToolKeys()
{
    std::vector<vcToolKey> keys = ArrowKeys();
    keys.push_back({VK_ESCAPE, 0});
    keys.push_back({VK_DELETE, 0});
    // Rotations by 45 degrees.
    Add(keys, '0', {0});
    Add(keys, '9', {0});
    // Group; ungroup all levels with Shift, onto the current layer with Ctrl.
    Add(keys, 'G', {0, C});
    Add(keys, 'U', {0, S, C, C | S});
    // Flips about the selection's centre lines, with Shift the material's; with Ctrl a flipped
    // copy. Ctrl+V is the menus' Paste (and Ctrl+Shift+V pastes in place in many programs), so the
    // vertically flipped copies take B, the key beside V.
    Add(keys, 'H', {0, S, C, C | S});
    Add(keys, 'V', {0, S});
    Add(keys, 'B', {C, C | S});
    return keys;
}

std::vector<vcToolKey> NodeEditKeys()
{
    std::vector<vcToolKey> keys;
    // The select tool's keys but its flipped copies: with handles shown the letters are the nodes'
    // (B makes a span a Bezier curve, whatever is held).
    for (const vcToolKey& k : SelectToolKeys())
        if (!(k.modifiers & C) || (k.key != 'H' && k.key != 'B'))
            keys.push_back(k);
    // The node and span keys the node menus show beside their items, as capitals too.
    for (int letter : {'A', 'B', 'C', 'D', 'I', 'L', 'P', 'S', 'X', 'Y'})
        Add(keys, letter, {0, S});
    return keys;
}
}  // namespace

const std::vector<vcToolKeyTable>& vcAllToolKeyTables()
{
    static const std::vector<vcToolKeyTable> tables = {
        {"vcCadTool", {}},
        {"vcSelectTool", SelectToolKeys()},
        {"vcHandleEditTool", NodeEditKeys()},
        {"vcMeasureTool", EscapeOnly()},
        {"vcDrawTool", EscapeOnly()},
        {"vcPanTool", EscapeOnly()},
        {"vcDrawPolylineTool", {{VK_ESCAPE, 0}, {VK_SPACE, 0}}},
    };
    return tables;
}

const std::vector<vcToolKey>& vcToolKeysOf(const CRuntimeClass* toolClass)
{
    static const std::vector<vcToolKey> none;
    for (const CRuntimeClass* c = toolClass; c; c = c->m_pBaseClass)
        for (const vcToolKeyTable& table : vcAllToolKeyTables())
            if (std::strcmp(table.toolClass, c->m_lpszClassName) == 0)
                return table.keys;
    return none;
}

std::string vcToolKeyName(const vcToolKey& key)
{
    std::string name;
    if (key.modifiers & MK_CONTROL)
        name += "Ctrl+";
    if (key.modifiers & MK_SHIFT)
        name += "Shift+";
    switch (key.key) {
    case VK_ESCAPE: return name + "Escape";
    case VK_SPACE: return name + "Space";
    case VK_DELETE: return name + "Delete";
    case VK_LEFT: return name + "Left";
    case VK_UP: return name + "Up";
    case VK_RIGHT: return name + "Right";
    case VK_DOWN: return name + "Down";
    default: break;
    }
    if ((key.key >= 'A' && key.key <= 'Z') || (key.key >= '0' && key.key <= '9'))
        return name + static_cast<char>(key.key);
    return name + "#" + std::to_string(key.key);
}
