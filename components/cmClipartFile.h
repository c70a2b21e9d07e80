// A component file (".3DCLIP") opened for reading: its records, and the component they describe.
#pragma once
#include <memory>
#include <string>

#include "components/tfTaggedFile.h"

class cmClipartData;

class cmClipartFile : public tfTaggedFile {
public:
    cmClipartFile();

    // Reads the file at path; false when it cannot be opened, when records are held already, or
    // when it does not start with the file identifier or a record cannot be read. The file is
    // closed in every case.
    bool Open(const std::wstring& path);
    // The same from any stream.
    bool Read(tfStreamIO* stream);

    // The component the records describe, owned by the caller; none unless the records make
    // exactly one top node over at least one master model. A valid file lists every master before
    // the instances that use it and every child before the group that holds it. Adopted children
    // and the top node get new GUIDs, so the same file can be inserted again; masters keep theirs.
    // The master models are taken out of their records: a second build gives none.
    std::unique_ptr<cmClipartData> BuildClipartData();
};
