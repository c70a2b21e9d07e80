// The text line container of older files: a flag, two integers and its lines. Read and written only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/CObject.h"
#include "text/plTextLine.h"

class plTextData : public CObject {
    DECLARE_SERIAL(plTextData)
public:
    plTextData();
    ~plTextData() override;

    // Version 1: flag, two integers, count and the lines.
    void Serialize(CArchive& ar) override;

    bool flag = false;
    int32_t value1 = 0;
    int32_t value2 = 124;
    std::vector<std::unique_ptr<plTextLine>> lines;
};
