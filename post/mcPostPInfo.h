// What the post list keeps of one post-processor definition, so that forms can offer and choose
// posts without reading the definition files again.
#pragma once
#include <string>
#include <vector>

class mcConfigPostProcessor;

struct mcPostPInfo {
    std::wstring name;       // "POST_NAME"
    std::wstring extension;  // "FILE_EXTENSION", without the dot
    std::wstring fileTitle;  // the ".pp" file's name without folder and extension
    std::wstring path;       // the ".pp" file's full path
    bool metric = true;  // "UNITS": MM (true) or INCHES
    bool toolChange = false;
    bool arcs = false;
    bool printDirect = false;
    bool wrapX = false;
    bool wrapY = false;
    bool directOutput = false;
    std::wstring directOutputText;  // set with directOutput
    bool runExeAfter = false;
    std::wstring runExeAfterText;  // set with runExeAfter

    // The description of a valid definition read from path.
    static mcPostPInfo From(const mcConfigPostProcessor& post, const std::wstring& path);
    // The folder of the definition file, without a final '/'.
    std::wstring GetFolder() const;
};

// The post-processor to propose for a job in the given units: the stored choice when it writes
// them; otherwise the post of those units that is the stored one's twin (same name but for the
// unit), else the first post of those units; the stored choice when no post writes them. -1 for
// an empty list.
int mcProposePost(const std::vector<mcPostPInfo>& list, int stored, bool jobMetric);
