// The document's side of files dropped on the drawing view: each kind goes to its import.
#pragma once
#include <memory>

#include "drawing/vcDroppedFiles.h"

class BramlexCadDoc;

std::unique_ptr<vcDropImporter> bcdMakeDropImporter(BramlexCadDoc& document);
