// The kind number every cutting tool carries. The numbers are stored in tool database and project
// files and select the tool class in the tool database dialog; 7 and 10 are not used.
#pragma once

enum mcToolType : int {
    mcToolNone = -1,
    mcToolBallNose = 0,
    mcToolEndMill = 1,
    mcToolRadiusedEndMill = 2,
    mcToolVBit = 3,
    mcToolEngraving = 4,
    mcToolRadiusedEngraving = 5,
    mcToolDrill = 6,
    mcToolForm = 8,
    mcToolDiamondDrag = 9,
    mcToolGroupStart = 11,
    mcToolGroupEnd = 12,
};
