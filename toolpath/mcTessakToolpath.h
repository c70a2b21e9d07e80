// A flat-bottom V-bit carving toolpath as project files of the related carving programs hold it.
// It is only ever read from a file; it is kept, drawn, simulated and output like any toolpath. For
// editing it names its own carving form and starts that form from a clean slate.
#pragma once
#include "toolpath/mcToolpath.h"

class mcTessakToolpath : public mcToolpath {
    DECLARE_SERIAL(mcTessakToolpath)
public:
    static constexpr int32_t Version = 1;

    mcTessakToolpath();

    // Names the carving form, resets its depths and options and gives the toolpath a group.
    void PrepareForEditing() override;
    void Serialize(CArchive& ar) override;
};
