// The move sink: everything that consumes toolpath moves (the machine-file writer, the simulation,
// the conversion to vectors, the tiling panels) derives from mcToolpathOutput. A toolpath walk
// hands its moves over one by one; one header per toolpath (mcToolpathInfo) tells the sink what it
// needs of the toolpath, its tool and the job.
#pragma once
#include <string>

#include "platform/CObject.h"

class mcToolpathInfo;
class utParameterList;

// Kinds of a move handed to a sink.
enum mcMoveKind {
    mcMoveRapid = 0,
    mcMoveFeed = 1,
    mcMoveCwArc = 2,
    mcMoveCcwArc = 3,
    mcMovePlunge = 4,
    mcMoveRetract = 5
};

// Questions a walker asks a sink before it hands over moves.
enum mcSinkFeature {
    mcFeatureToolChange = 0,     // a tool change can be written
    mcFeatureArcs = 1,           // arcs may be handed over as arcs
    mcFeatureUnused = 2,
    mcFeaturePrintDirect = 3,    // output goes to a printer port
    mcFeatureRotary = 4,         // toolpaths marked as rotary may be output
    mcFeatureWrapX = 5,          // the sink wraps X round a rotary axis
    mcFeatureWrapY = 6,          // the sink wraps Y round a rotary axis
    mcFeatureRotaryIndex = 7,    // the sink can index the rotary axis between toolpaths
    mcFeatureDirectOutput = 8,   // output goes to a running machine controller
    mcFeatureRapidPlunge = 9,    // a plunge from above the start height comes as rapid + plunge
    mcFeatureTapeSplitting = 10, // output is split into several files
    mcFeatureRunAfter = 11       // a program runs after the output
};

// One move as the walker hands it over; valid for the duration of the call. A sink that keeps or
// alters a move copies it whole.
struct mcOutputMove {
    int kind = mcMoveRapid;
    double x = 0.0, y = 0.0, z = 0.0;  // end point, job units
    double a = 0.0;                    // rotary angle, degrees
    // Walker state no sink here reads; copied along with the rest.
    double fromX = 0.0, fromY = 0.0, fromZ = 0.0;
    // Arcs only, job units.
    double arcStartX = 0.0, arcStartY = 0.0;
    double arcMidX = 0.0, arcMidY = 0.0;
    double arcCentreX = 0.0, arcCentreY = 0.0;
    double radius = 0.0;  // may be negative
    double angle = 0.0;   // swept angle in degrees, may be negative
};

class mcToolpathOutput : public CObject {
    DECLARE_DYNAMIC(mcToolpathOutput)
public:
    mcToolpathOutput() = default;
    ~mcToolpathOutput() override = default;
    mcToolpathOutput(const mcToolpathOutput&) = delete;
    mcToolpathOutput& operator=(const mcToolpathOutput&) = delete;

    // Sinks are never stored.
    void Serialize(CArchive&) override {}

    virtual bool SupportsFeature(int feature) const;
    // list: the global post-processor variable list, or none. A sink keeps header as its current
    // header (not owned).
    virtual bool BeginOutput(mcToolpathInfo* header, bool firstToolpath, utParameterList* list) = 0;
    virtual bool BeginToolpath(mcToolpathInfo* header) = 0;
    // False stops the walk.
    virtual bool OutputMove(const mcOutputMove& move, bool first) = 0;
    virtual bool EndOutput() = 0;
    // The command that sends the output to a running controller; empty for none.
    virtual std::wstring GetDirectOutputCommand() const { return {}; }

    mcToolpathInfo* GetHeader() const { return m_header; }
    bool IsOutputMetric() const { return m_outputMetric; }
    void SetOutputMetric(bool metric) { m_outputMetric = metric; }

protected:
    mcToolpathInfo* m_header = nullptr;
    bool m_outputMetric = true;  // lengths in millimetres and rates per minute in millimetres
};

// The 32-bit float nearest to 25.4: machine output converts lengths in single precision.
constexpr float mcInchToMMFloat = 25.4f;

// A rate in the tool's rate units (0 mm/s, 1 mm/min, 2 m/min, 3 in/s, 4 in/min, 5 ft/min) in
// output units per minute; any other code leaves the rate as it is.
double mcConvertRate(double rate, int rateUnits, bool outputMetric);
// A length in job units in output units, and back, in single precision.
float mcToOutputUnits(double length, bool jobMetric, bool outputMetric);
float mcToJobUnits(double length, bool jobMetric, bool outputMetric);
