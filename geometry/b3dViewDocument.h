// The document a 3D view's double-click handler is registered with. The view only hands it back
// to the handler, which knows what it is: the job document derives from it.
#pragma once

class b3dViewDocument {
protected:
    b3dViewDocument() = default;
    ~b3dViewDocument() = default;
};
