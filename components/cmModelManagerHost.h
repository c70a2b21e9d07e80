// What the model manager needs of the open job and of the window side: the job's grid, its
// material, redraws of the 2D and 3D views, the 3D view itself, a status-bar progress bar, the 2D
// pictures of the working model and of components, and the simulation form's texture list. The
// document implements it; without one (no document) the manager's operations that need the job
// answer false or none.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "geometry/vdContourGroup.h"
#include "util/utUuid.h"

class cmDistortedInstanceNode;
class cmMeshModel;
class cmObjectNode;
class geBox3;
class rlfDrawableRelief;
class utImage;
class utProgressBar;
class vcCadBitmap;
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
    // The drawing object itself.
    virtual vcCadBitmap* GetBitmap() = 0;
};

class cmModelManagerHost {
public:
    virtual ~cmModelManagerHost() = default;

    // The job's simulation grid; with a template, that model's grid over the job.
    virtual void GetSimulationGrid(geBox3& box, int& columns, int& rows, const cmMeshModel* gridTemplate) = 0;
    // The material's thickness and whether Z zero lies on its surface.
    virtual double GetMaterialThickness() const = 0;
    virtual bool IsZZeroOnMaterialSurface() const = 0;

    virtual void RedrawView() = 0;
    virtual void Redraw3dViews() = 0;
    // Shows the 3D view when there is none yet.
    virtual void Show3dView() = 0;
    // A bar in the status bar with the text, gone when the object is; none when there is no bar.
    virtual std::unique_ptr<utProgressBar> CreateProgressBar(const std::wstring& text) = 0;
    // The program-wide switch of the working-model preview (on at start).
    virtual bool IsWorkingPreviewOn() const = 0;
    // A faded picture object over the rectangle made of the image (taken); none when refused.
    virtual cmPreviewPicture* CreatePreviewPicture(std::unique_ptr<utImage> image, double x, double y, double width,
                                                   double height, const std::wstring& name) = 0;
    // The node's 2D preview on the active layer with that object id (a new one when nil); false
    // when none could be made.
    virtual bool CreateComponentPreview(cmObjectNode* node, const GUID& previewId) = 0;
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
    // One undo step of the distortion of source into node, shown by the envelope object.
    virtual void RecordComponentDistortion(const GUID& /*node*/, const GUID& /*object*/, const GUID& /*source*/) {}

    // The active component's side of the drawing. A host without a drawing (the default) has no
    // selection and no markers.
    // The job's default tolerance: 0.001 in millimetre jobs, 0.00004 in inch jobs.
    virtual double GetDefaultTolerance() const { return 0.001; }
    // The contours of the selected drawing objects that are not components, at tolerance; none
    // when there are none.
    virtual std::unique_ptr<vdContourGroup> GetSelectionContours(double /*tolerance*/) { return nullptr; }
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
    // The node's preview with that object id (a new one when nil) on the layer (the active layer
    // when not found; shown when hidden), right after the object after (at the tail when nil or
    // not found). False when there is no layer or no picture.
    virtual bool PlaceComponentPreview(cmObjectNode* /*node*/, const GUID& /*previewId*/, const GUID& /*layer*/,
                                       const GUID& /*after*/)
    {
        return false;
    }

    // The simulation form: releases its texture and cut mask; resets the new simulation relief to
    // uncut material; the file of a texture in its list by name (false when not listed).
    virtual void FreeSimulationTextures() = 0;
    virtual void ApplyMaterialShading(rlfDrawableRelief* relief) = 0;
    virtual bool FindTextureByName(const std::wstring& name, std::wstring& path) = 0;

    // The component operations' side of the drawing and of undo. A host without a drawing (the
    // default) has no selection, no component objects and records nothing.

    // One selected drawing object: its id, whether it shows a component and that component's node
    // id (nil when it shows none).
    struct SelectedObject {
        GUID object{};
        GUID node{};
        bool component = false;
    };
    virtual std::vector<SelectedObject> GetSelectedObjects() { return {}; }
    virtual void ClearSelection() {}
    // Adds the object (searched inside drawing groups) to the selection; false when not found.
    virtual bool SelectObject(const GUID& /*object*/) { return false; }
    // Whether the object (searched inside drawing groups) shows a component, and that node's id.
    virtual bool GetComponentOfObject(const GUID& /*object*/, GUID& /*node*/) { return false; }
    // Takes a component object off the drawing and destroys it, leaving its component alone.
    virtual bool DeleteComponentObject(const GUID& /*object*/) { return false; }
    virtual void SetModified() {}

    // Undo: batch markers and the component states. The group state takes the members' previews
    // off the drawing (keeping them for undo); the ungroup state takes the group's preview off;
    // the delete state takes the nodes out of the tree, and their previews off the drawing, in one
    // step. Each answers whether it recorded anything.
    virtual void BeginUndoBatch(int /*kind*/) {}
    virtual void EndUndoBatch(int /*kind*/) {}
    virtual bool PushComponentCreate(int /*kind*/, cmObjectNode* /*instance*/, bool /*refill*/) { return false; }
    virtual bool PushComponentDelete(int /*kind*/, const std::vector<GUID>& /*nodes*/) { return false; }
    virtual bool PushComponentGroup(int /*kind*/, const GUID& /*groupPreview*/, const GUID& /*group*/,
                                    const std::vector<GUID>& /*memberPreviews*/,
                                    const std::vector<GUID>& /*rootOrder*/)
    {
        return false;
    }
    // members: the nodes that were in the group; position: the top-level node it followed.
    virtual bool PushComponentUngroup(int /*kind*/, const GUID& /*groupPreview*/,
                                      const std::vector<GUID>& /*memberPreviews*/, cmObjectNode* /*group*/,
                                      const std::vector<GUID>& /*members*/, const GUID& /*position*/)
    {
        return false;
    }
};
