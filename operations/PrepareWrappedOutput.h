// The answer of the save forms when the chosen post-processor wraps an axis round a cylinder: the
// diameter of the cylinder and where Z zero lies on it, proposed from the job, confirmed in the
// rotary output dialog and written into the output header's wrap values.
#pragma once

class BramlexCadDoc;
class mcToolpathInfo;

// What the routine needs to know of the job, taken from the document and the program by uiGetWrapJob.
struct uiWrapJob {
    bool hasDocument = false;
    bool metric = true;
    // The job as the 3D view shows it: wrap axis (0 none, 1 X, 2 Y) and diameter.
    int shownAxis = 0;
    double shownDiameter = 0.0;
    // Material length along X and along Y (0 for an empty material), and its thickness.
    double lengthX = 0.0, lengthY = 0.0;
    double thickness = 0.0;
    // The job material's Z origin: 0 surface, 1 middle, 2 table.
    int zOrigin = 0;
    // The document's own wrap, when it has one.
    bool documentWrapped = false;
    double documentDiameter = 0.0;
    bool documentZOnSurface = true;
    bool documentWrapX = true;
    bool documentUserCanChange = true;
};

// The job of doc as the routine sees it.
uiWrapJob uiGetWrapJob(BramlexCadDoc& doc);

// The document's rotary wrap: true when the program wraps the job or the document holds a wrap
// axis ("WrapAxis" 1 or 2).
bool uiIsDocumentWrapped(BramlexCadDoc& doc);
// Its parameters (BramlexCadDoc::GetWrapParameters): from the document's "Wrap..." values when it
// holds an axis, else the cylinder the 3D view shows. False when the job is not wrapped.
bool uiGetDocumentWrapParameters(BramlexCadDoc& doc, double& diameter, bool& zOnSurface, bool& wrapX,
                                 bool& userCanChange);

// Fills header's wrap diameter and Z offset for output wrapped about X (wrapX) or Y. False, with
// nothing to write, when the job is wrapped about the other axis (messages 725, 726), when Z zero
// lies in the middle of the material (message 727), when the user cancels the dialog, or without
// a header or a document. The choice of Z zero is kept in the settings.
bool PrepareWrappedOutput(bool wrapX, mcToolpathInfo* header, const uiWrapJob& job);
bool PrepareWrappedOutput(BramlexCadDoc& doc, bool wrapX, mcToolpathInfo* header);

constexpr unsigned uiIdsWrappedAboutX = 725, uiIdsWrappedAboutY = 726, uiIdsWrapZInMiddle = 727;
