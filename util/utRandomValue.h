// A stored record of three doubles (0, 1 and 1 until set); only its stored form is relied on.
#pragma once
#include "platform/CObject.h"

class utRandomValue : public CObject {
    DECLARE_SERIAL(utRandomValue)
public:
    utRandomValue() = default;
    void Serialize(CArchive& ar) override;

    double m_value[3] = {0.0, 1.0, 1.0};
};
