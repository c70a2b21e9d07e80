// The model manager's pictures on the drawing: the shaded working model, the components' 2D
// previews, the active component's markers and the envelope objects of distorted components. A
// side without a drawing (the defaults) makes none of them.
#pragma once
#include <memory>
#include <string>

#include "util/utUuid.h"

class cmDistortedInstanceNode;
class cmObjectNode;
class utImage;
class vdContour;

// A picture on the drawing that the manager owns: the shaded working model. The window side makes
// it (a bitmap object); the manager only replaces its pixels and deletes it.
class cmPreviewPicture {
public:
    virtual ~cmPreviewPicture() = default;
    virtual int GetPixelWidth() const = 0;
    virtual int GetPixelHeight() const = 0;
    // New pixels of the same size in place of the old, keeping frame and fade level.
    virtual bool ReplacePixels(std::unique_ptr<utImage> image) = 0;
};

class cmDrawingPreviews {
public:
    virtual ~cmDrawingPreviews() = default;

    // The program-wide switch of the working-model preview (on at start).
    virtual bool IsWorkingPreviewOn() const = 0;
    // A faded picture object over the rectangle made of the image (taken); none when refused.
    virtual cmPreviewPicture* CreatePreviewPicture(std::unique_ptr<utImage> image, double x, double y, double width,
                                                   double height, const std::wstring& name) = 0;
    // The node's 2D preview on the active layer with that object id (a new one when nil); false
    // when none could be made.
    virtual bool CreateComponentPreview(cmObjectNode* node, const GUID& previewId) = 0;
    // The node's preview with that object id (a new one when nil) on the layer (the active layer
    // when not found; shown when hidden), right after the object after (at the tail when nil or
    // not found). False when there is no layer or no picture.
    virtual bool PlaceComponentPreview(cmObjectNode* /*node*/, const GUID& /*previewId*/, const GUID& /*layer*/,
                                       const GUID& /*after*/)
    {
        return false;
    }
    // The envelope object of a distorted component: made for the node (taking objectId unless
    // nil), shaped, when a curve is given, by the envelope built on it and the second curve (or
    // its offset by the object's height), put on the layer (the active one for a nil or unknown
    // id; made visible) and selected when asked; madeId gets its GUID. False, with nothing left
    // on the drawing and the node untouched, when it cannot be made.
    virtual bool PlaceComponentEnvelope(cmDistortedInstanceNode* /*node*/, const GUID& /*objectId*/,
                                        const vdContour* /*curve*/, const vdContour* /*secondCurve*/,
                                        const GUID& /*layerId*/, bool /*select*/, GUID& /*madeId*/)
    {
        return false;
    }

    // The marker of the active component, put where the source's preview object was (which goes,
    // leaving its component alone), or at the tail of the active layer when the source has none
    // on the drawing. Gives the marker's id and its layer's; false when there is no layer.
    virtual bool AddActiveComponentPreview(const GUID& /*sourcePreview*/, GUID& /*marker*/, GUID& /*layer*/)
    {
        return false;
    }
    // How many markers live; taking one (by id) or all of them off the drawing and destroying them.
    virtual int CountActiveComponentPreviews() const { return 0; }
    virtual bool DeleteActiveComponentPreview(const GUID& /*marker*/) { return false; }
    virtual int DeleteActiveComponentPreviews() { return 0; }
};
