// A text variable record of older files, with its two position records. Archives that hold one
// read without error; nothing else in the program uses it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/CObject.h"
#include "util/utUuid.h"

struct txtPosition {
    int32_t a = -1;
    int32_t b = -1;
    int32_t c = -1;

    // Version 1: the three integers.
    void Serialize(CArchive& ar);
};

class txtVariable : public CObject {
    DECLARE_SERIAL(txtVariable)
public:
    txtVariable();

    void Serialize(CArchive& ar) override;

    std::wstring name;
    int32_t value1 = 0;
    std::wstring text;
    UUID guid{};
    txtPosition position1;
    txtPosition position2;
    int32_t value2 = 0;
    int32_t value3 = 0;
    double factors[3] = {1.0, 1.0, 1.0};
    int32_t value4 = -1;
};
