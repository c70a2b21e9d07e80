// The document's side of files dropped on the drawing view: each kind goes to its import.
#pragma once
#include <memory>

#include "drawing/vcDroppedFiles.h"

class BramlexCadDoc;
class vcDrawingHost;

std::unique_ptr<vcDropImporter> bcdMakeDropImporter(BramlexCadDoc& document);
// The same for a host that is a document (none for another): what the document installs as the
// drawing's drop importer.
std::unique_ptr<vcDropImporter> bcdMakeHostDropImporter(vcDrawingHost& host);
