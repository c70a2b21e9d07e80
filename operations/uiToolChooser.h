// How a machining form asks the user for a tool: the tool database dialog, run modally in browse
// mode (choose a tool from the database) or in single-tool mode (edit the form's own tool). The
// program runs the real dialog; tests install a runner of their own that answers as a user would.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

class mcTool;
class wxWindow;

struct uiToolChoice {
    // Set: single-tool mode on a copy of this tool. Null: browse mode on the database.
    const mcTool* editTool = nullptr;
    // The tool kinds the form accepts; the dialog refuses others at OK with disallowedText.
    std::vector<int> allowedKinds;
    // Browse mode: the entry shown first (the form's current tool), may be null.
    const mcTool* preselect = nullptr;
    std::wstring disallowedText;
    bool geometryEditable = true;
    bool stepdownShown = true;
    // Browse mode without a preselected tool: opens on a tool of this kind first (-1: any).
    int preferredKind = -1;
};

// Runs the dialog and answers the chosen or edited tool (the caller owns it), or null when the
// user cancelled. Cancelled after an Apply that edited the preselected tool in the database, it
// answers that tool as the database now holds it.
using uiToolDialogRunner = std::function<std::unique_ptr<mcTool>(wxWindow* parent, const uiToolChoice& choice)>;

std::unique_ptr<mcTool> uiRunToolDialog(wxWindow* parent, const uiToolChoice& choice);
// A machining form's tool buttons: browse the database from the form's tool (any geometry), or,
// with edit, change a copy of it whose geometry stays. Kinds outside allowedKinds are refused with
// string 260. Null when the user cancelled.
std::unique_ptr<mcTool> uiRunFormToolDialog(wxWindow* parent, const mcTool* current, std::vector<int> allowedKinds,
                                            bool edit, int preferredKind = -1);
// The tool as the tool database now holds it: a copy of the database's entry that is this tool
// (an edit applied there keeps its identity) when that entry is of a kind in kinds and its values
// differ; null otherwise. A form takes it so that it never works on a stale copy.
std::unique_ptr<mcTool> uiRereadTool(const mcTool& tool, const std::vector<int>& kinds);
// The same for a form's tool slot (none stays none): true when the slot took the database's tool.
bool uiRereadTool(std::unique_ptr<mcTool>& slot, const std::vector<int>& kinds);
// Installs runner (empty: the real dialog again) and answers the one it replaces.
uiToolDialogRunner uiSetToolDialogRunner(uiToolDialogRunner runner);
