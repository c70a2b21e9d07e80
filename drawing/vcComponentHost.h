// The job's component model as the drawing's component objects and previews reach it.
#pragma once

class BramlexModelManager;
class vcComponentPreview;
class vcModelManagerLink;

class vcComponentHost {
public:
    virtual ~vcComponentHost() = default;
    virtual BramlexModelManager* GetModelManager() const = 0;
    virtual vcModelManagerLink* GetModelManagerLink() const = 0;
    // The preview's drawing object added at the selection's end, the select tool current with its
    // handles shown; nothing for none.
    virtual void SelectObjectAndActivateSelectTool(vcComponentPreview* preview) = 0;
};
