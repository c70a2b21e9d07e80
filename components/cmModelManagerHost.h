// The whole of what the model manager needs of the open job and of the window side, one role per
// interface: the job's data, the views' redraws, progress, the pictures on the drawing, the
// selection and undo, and the simulation form's textures. The document implements them all in one
// object; the manager reaches each through the role it needs (BramlexModelManager::SetRoles), so a
// side that plays only some roles (a test, a bench) implements only those.
#pragma once
#include "components/cmDrawingPreviews.h"
#include "components/cmJobData.h"
#include "components/cmProgressSource.h"
#include "components/cmSelectionUndo.h"
#include "components/cmSimulationTextures.h"
#include "components/cmViewRedraw.h"

class cmModelManagerHost : public cmJobData,
                           public cmViewRedraw,
                           public cmProgressSource,
                           public cmDrawingPreviews,
                           public cmSelectionUndo,
                           public cmSimulationTextures {
};
