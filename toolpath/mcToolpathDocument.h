// What the toolpath manager asks of the open document, and the application shell's hooks it
// calls. The document implements mcToolpathDocument and installs itself while it is open; the
// main frame installs the hooks. Without them the calls do nothing.
#pragma once
#include <functional>

#include "util/utUuid.h"

class veEntityGroup;

class mcToolpathDocument {
public:
    virtual ~mcToolpathDocument() = default;
    // Replaces the selection by the group's objects and redraws.
    virtual void SelectEntityGroup(const veEntityGroup* group) = 0;
    virtual void ActivateSelectTool(int mode) = 0;
    // Closes the form of the drawing toolbox when one is shown.
    virtual void CloseDrawingForm() = 0;
    // Whether the document shows a 2D preview of the toolpath.
    virtual bool FindToolpathPreview(const UUID& toolpath) = 0;
    // Invalidates the 2D view.
    virtual void RedrawView(bool erase) = 0;
    virtual void DeselectAll() = 0;
    // The document has changes to save.
    virtual void SetModified() = 0;
    // A copied imported toolpath takes a copy of its outline: when selecting the group selects
    // exactly one toolpath outline, that outline is cloned onto the active layer (shown when
    // hidden), recorded as one undo step and made the only selection. Answers the clone's id; nil
    // (nothing done) otherwise.
    virtual UUID CloneToolpathOutline(const veEntityGroup* /*group*/) { return UUID{}; }
    // Adds the toolpath to the list of the outline with that id.
    virtual void AddToolpathToOutline(const UUID& /*outline*/, const UUID& /*toolpath*/) {}
};

// The open document, or null.
mcToolpathDocument* mcGetActiveToolpathDocument();
void mcSetActiveToolpathDocument(mcToolpathDocument* document);

struct mcToolpathShellHooks {
    std::function<void()> repaintMainFrame;
    // Takes the form off the toolbox of the machining and toolpath forms; set while the main
    // frame exists.
    std::function<void()> removeToolpathForm;
    // Dispatches waiting window messages; false when the program is quitting.
    std::function<bool()> pumpMessages;
    // Advances the project file's load/save progress by one toolpath; may throw to end the
    // serialiser when the user cancelled.
    std::function<void()> stepLoadSaveProgress;
};

mcToolpathShellHooks& mcGetToolpathShellHooks();
// One step of the project file's load/save progress (nothing without the hook); the serialisers
// of the manager and of composite toolpaths call it for every toolpath they write or read.
void mcStepLoadSaveProgress();
