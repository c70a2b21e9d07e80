// A line record of older text data: a string and a list of strings. Read and written only.
#pragma once
#include <string>
#include <vector>

#include "platform/CObject.h"

class plTextLine : public CObject {
    DECLARE_SERIAL(plTextLine)
public:
    plTextLine();

    // Version 1: the string, count and the strings.
    void Serialize(CArchive& ar) override;

    std::wstring text;
    std::vector<std::wstring> strings;
};
