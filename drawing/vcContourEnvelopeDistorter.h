// The envelope distortion of vector artwork: the selected objects' contours in an envelope laid on
// their box, or shaped by one or two guide curves selected last (the first curve as the bottom
// side, the second, or the first offset by the artwork's height, as the top).
#pragma once
#include <vector>

#include "drawing/vcEnvelopeDistorter.h"

class vcContourEnvelopeDistorter : public vcEnvelopeDistorter {
    DECLARE_SERIAL(vcContourEnvelopeDistorter)
public:
    // Empty, as reading starts.
    vcContourEnvelopeDistorter();
    // The objects (none of them taken) at the tolerance with up to guideCount guide curves taken
    // from the end of the list. Stays empty when there is nothing to distort; with guides that
    // give no envelope the envelope is the artwork's box.
    vcContourEnvelopeDistorter(const std::vector<vcCadObject*>& objects, double tolerance, int guideCount);

    // The envelope's part, then version 1.
    void Serialize(CArchive& ar) override;
};
