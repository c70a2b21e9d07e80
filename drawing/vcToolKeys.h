// The keys each tool of the drawing view takes, as one table. The view hands a tool only the keys
// its table holds (a tool without a row of its own takes its base class's), and every other key
// goes on to the main window, where the menus' accelerators see it. A key is either a tool's or
// a menu's, never both: a test holds these tables against the menus' accelerators.
#pragma once
#include <string>
#include <vector>

struct CRuntimeClass;

// A key as the view receives it (a virtual key: capital letters, digits, VK_*) with the modifiers
// held (MK_SHIFT, MK_CONTROL; Alt belongs to the menus' mnemonics and no tool takes it).
struct vcToolKey {
    int key = 0;
    unsigned modifiers = 0;
    bool operator==(const vcToolKey&) const = default;
};

struct vcToolKeyTable {
    const char* toolClass;  // the tool's run-time class name
    std::vector<vcToolKey> keys;
};

// Every tool's row.
const std::vector<vcToolKeyTable>& vcAllToolKeyTables();
// The keys of a tool's class: its own row, else the nearest base class's; empty when none has one.
const std::vector<vcToolKey>& vcToolKeysOf(const CRuntimeClass* toolClass);
// "Ctrl+Shift+V", "Escape", "Left": the key as a person reads it, for the tests' messages.
std::string vcToolKeyName(const vcToolKey& key);
