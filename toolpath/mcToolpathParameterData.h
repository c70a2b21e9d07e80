// The fields that the profile and pocket parameter records share: the toolpath's name and the
// UUID it must take, depths, direction, allowance, tolerance, engraving and nose-cone passes and
// the simulation colour. Lengths are in the job's units. The record's own parameter list carries
// the toolpath's plain parameters between the toolpath and its form.
#pragma once
#include <cstdint>
#include <string>

#include "util/utParameterObject.h"
#include "util/utUuid.h"

class mcToolpathParameterData : public utParameterObject {
public:
    // The colour word that means no simulation colour was chosen.
    static constexpr int32_t NoSimColour = 0x00020100;

    mcToolpathParameterData();
    // As operator=: the fields, and the other's parameters without the "_" ones.
    mcToolpathParameterData(const mcToolpathParameterData& other);
    ~mcToolpathParameterData() override;
    // Copies every field and merges the other's parameter list into ours, replacing parameters of
    // the same name and type and leaving out names that begin with "_".
    mcToolpathParameterData& operator=(const mcToolpathParameterData& other);

    // Every field back to its initial value; the tolerance is the default one for 3D toolpaths
    // in the job's units. The parameter list is left alone.
    void SetDefaults();

    // The strategy records fill themselves from a parameter object and write themselves into one
    // (their keys and versions are their own). The shared fields alone have no keys: the base
    // record answers false to both.
    virtual bool ReadParameters(utParameterObject* object);
    virtual bool WriteParameters(utParameterObject* object) const;

    std::wstring m_toolpathName;
    UUID m_toolpathId{};       // nil: the built toolpath gets a new UUID
    double m_startDepth = 0.0;
    double m_cutDepth = 0.0;
    int32_t m_cutDirection = 0;
    int32_t m_type = 0;        // profile records: the profile type
    double m_allowance = 0.0;
    double m_tolerance = 0.0;
    bool m_preserveArcs = true;
    bool m_doEngraving = false;
    double m_engravingStepover = 0.0;
    int32_t m_useNoseCone = 0;
    int32_t m_numNoseConePasses = 1;
    double m_noseConeDepth = 0.0;
    int32_t m_simColourMode = 0;
    int32_t m_simColour = NoSimColour;
    int32_t m_reserved = 0;    // no key stores it; copied with the record
};
