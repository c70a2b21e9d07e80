// One output run of toolpaths through a post-processor into a machine file, without a form: the
// save forms (mcToolpathSaver) and the command-line job runner both write through it, so a job
// writes the same bytes whichever of them wrote it.
//
// The file is written whole or not at all (a temporary file beside it, renamed into place at the
// end; the tiles of a tiled job go into place together once the last is complete). While a bar is
// given, the moves are counted first and the bar moves on as they go out; its Cancel ends the run
// with nothing written.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "post/mcPostPInfo.h"

class mcDicedPanelManager;
class mcToolpath;
class mcToolpathInfo;
class mcToolpathOutput;
class mcWritingProgress;
class utParameterList;
class utProgressBar;

class mcMachineFileWriter {
public:
    struct Request {
        // The toolpaths in the order they go out; the first one's header opens the file.
        std::vector<mcToolpath*> toolpaths;
        // The machine file. With a stream, the bytes go to the stream instead and no file is
        // written; the post is still told this name (its file name variables).
        std::wstring path;
        std::ostream* stream = nullptr;
        // The header the run starts from (a wrapped output's prepared one), or none: a fresh one.
        mcToolpathInfo* header = nullptr;
        // Merged into the post's variable list ("Notes", the job's own values); none: nothing.
        utParameterList* variableSource = nullptr;
        // The open job's file ("FileName", "FilePath"), empty for none.
        std::wstring documentPath;
        // The job's tiling: one file per panel when it is on with more than one panel.
        mcDicedPanelManager* panels = nullptr;
        // The bar shown while the file is written, or none.
        utProgressBar* bar = nullptr;
    };

    enum class Result { Written, Cancelled, Failed, InvalidPost };

    explicit mcMachineFileWriter(const mcPostPInfo& post) : m_post(post) {}

    Result Write(const Request& request);

    // The system's error code of a failed file (ENOSPC, EACCES, ...), 0 when there was none.
    int GetOutputError() const { return m_outputError; }
    // Whether the post splits its output into numbered files (the list of the post's variables
    // says how many were written).
    bool SplitsFiles() const { return m_splitsFiles; }

private:
    bool WalkMoves(mcToolpath* toolpath, mcToolpathOutput& sink, bool firstToolpath);
    uint64_t CountMoves(const mcToolpathOutput& sink);
    bool OutputToolpaths(mcToolpathOutput& sink, mcToolpathInfo& header);
    bool OutputPanels(mcToolpathOutput& sink, mcToolpathInfo& header, mcDicedPanelManager& panels);

    mcPostPInfo m_post;
    const Request* m_request = nullptr;
    mcWritingProgress* m_progress = nullptr;
    bool m_cancelled = false;
    int m_outputError = 0;
    bool m_splitsFiles = false;
};
