// The interface through which the component tree and the envelope distortion reach the drawing
// object that shows a component: it carries the component node's id. Implementing objects are
// always deleted as the drawing objects they are.
#pragma once
#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "util/utUuid.h"

class cmObjectNode;
class vcCadObject;

class vcComponentPreview {
public:
    virtual vcCadObject* GetObject() = 0;
    virtual const UUID& GetComponentId() const = 0;
    virtual void ClearComponentId() = 0;
    virtual void SetComponentId(const UUID& id) = 0;
    // A new object id, which the component node is told.
    virtual void NewGuid() = 0;
    // Gives the object a copy of its component, added beside the original in the tree.
    virtual bool DuplicateComponent() = 0;
    // The node in the active document's tree; none for a nil id, without a document or manager.
    virtual cmObjectNode* GetComponentNode() const = 0;
    virtual bool HasComponent() const = 0;
    virtual bool RebuildImage() = 0;
    virtual void DeleteImage() = 0;
    virtual void Transform(const geMatrix3& m) = 0;
    virtual bool GetBounds(geBox2* box) = 0;

protected:
    ~vcComponentPreview() = default;
    UUID m_componentId{};
};
