// A project file read into fresh objects: everything its streams held, put in place in the
// document and the program's job objects only once the last stream has been read.
#pragma once
#include <cstdint>
#include <memory>

#include "drawing/vcCadLayerManager.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "util/utParameterObject.h"
#include "document/CSimulationSettings.h"

class BramlexModelManager;
class vcGuideLineManager;
class vcSnapGrid;

struct bcdLoadedParameters : utParameterObject {};

struct bcdLoadedJob {
    bcdLoadedJob();
    ~bcdLoadedJob();
    bcdLoadedJob(const bcdLoadedJob&) = delete;
    bcdLoadedJob& operator=(const bcdLoadedJob&) = delete;

    // Read only to see whether the file can be read: notes that do not fail the read stay unsaid.
    bool probing = false;
    // "MaterialSize"; without it the job has no extents.
    mcMaterialBlock material;
    bool hasMaterial = false;
    // "DocumentData": its version (1 when absent), the parameters, and the guide lines and snap
    // grid when the version holds them (else the document keeps its own).
    int32_t documentVersion = 1;
    bool hasDocumentData = false;
    bcdLoadedParameters parameters;
    std::unique_ptr<vcGuideLineManager> guides;
    std::unique_ptr<vcSnapGrid> snapGrid;
    // "2dDataV2".
    vcCadLayerManager layers;
    bool hasLayers = false;
    // "Toolpaths": the toolpath list (outside the program until put in place), the job position
    // data and the simulation settings.
    mcToolpathManager toolpaths{mcToolpathManager::Detached{}};
    mcToolpathPosData posData;
    bool hasPosData = false;
    CSimulationSettings simulation;
    bool hasSimulation = false;
    // The settings as they were before the stream was read over them.
    CSimulationSettings storedSimulation;
    // "ObjectData": the component model (none for a file that stored none).
    std::unique_ptr<BramlexModelManager> manager;
};
