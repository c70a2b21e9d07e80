// The sequence options of a machining form: which ordering strategies the cut-ordering optimiser
// tries (an empty list means the default set), and an optional sequence contour of which only the
// UUID is stored. Kept on the toolpath under the "_mcsd" keys and in the form's settings.
#pragma once
#include <string>
#include <vector>

#include "util/utUuid.h"

class utParameterObject;
class vdContour;

// Option numbers the optimiser knows; the valid numbers are 0 to 10.
enum mcSequenceType {
    mcSeqGridColumns = 0,
    mcSeqGridRows = 2,
    mcSeqGridNearest = 6,
    mcSeqTour = 8,
    mcSeqKeepOrder = 10,
};
using mcSequenceOption = mcSequenceType;

class mcSequencingData {
public:
    static constexpr int MaxOption = 10;

    mcSequencingData();
    mcSequencingData(const mcSequencingData& other);
    mcSequencingData& operator=(const mcSequencingData& other);
    virtual ~mcSequencingData();

    // Empties the list, deletes the sequence contour, sets the UUID to nil.
    void Clear();
    bool HasOption(int option) const;
    // On adds the option at the end unless it is there; off removes it.
    void SetOption(int option, bool on);
    bool IsEmpty() const { return m_options.empty(); }
    const std::vector<int>& GetOptions() const { return m_options; }

    // Clears, then copies the UUID, a clone of the sequence contour and the options in order.
    void CopyFrom(const mcSequencingData& other);
    // Clears, then adds 0 for kinds 0 and 4, 2 for kinds 1 and 4, 6 for kinds 2 and 4.
    void SetDefaultOptions(int toolpathKind);

    const UUID& GetSequenceContourUuid() const { return m_contourUuid; }
    void SetSequenceContourUuid(const UUID& uuid) { m_contourUuid = uuid; }
    const vdContour* GetSequenceContour() const { return m_contour; }
    // Takes the contour over (deleting the one held before).
    void SetSequenceContour(vdContour* contour);

    // "V1|<count>|<option>|...|".
    std::wstring FormatOptions() const;
    // Adds the options of the text. False for an empty text, another format or version; a number
    // outside 0 to 10 (or a piece that is no number) empties the list and answers false.
    bool ParseOptions(const std::wstring& text);

    // Sets "_mcsdVersion", "_mcsdInMM", "_mcsdSequenceOptions", "_mcsdSequenceContourUUID".
    bool WriteParameters(utParameterObject* object) const;
    // False without "_mcsdVersion"; otherwise clears, reads (adding missing keys) and answers true
    // whatever the option text held.
    bool ReadParameters(utParameterObject* object);
    // The option text under "sequencingSequenceOptions"; nothing for an empty section name.
    void SaveToRegistry(const std::wstring& section) const;
    // Nothing without a section name or without "sequencingVersion" there.
    void LoadFromRegistry(const std::wstring& section);

private:
    std::vector<int> m_options;
    UUID m_contourUuid{};
    vdContour* m_contour = nullptr;
};

bool mcHasSequencingParameters(const utParameterObject* object);
