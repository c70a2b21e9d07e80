/*
 * Runs toolpaths through a configured post-processor into one machine file, a stream, or one file
 * per panel of a tiled job. Write prepares the header and the shared post variable list, counts
 * the moves when a bar is given, then hands over to OutputToolpaths or OutputPanels. Both send
 * their moves through WalkMoves, which puts the progress counter in front of the sink and records
 * a cancel in m_cancelled. m_request and m_progress point at the caller's request and at a local
 * of Write, so the private helpers belong inside that call.
 */
#include "post/mcMachineFileWriter.h"

#include <filesystem>

#include "post/mcConfigPostProcessor.h"
#include "post/mcWritingProgress.h"
#include "toolpath/mcDicedPanel.h"
#include "toolpath/mcDicedPanelManager.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathInfo.h"
#include "tools/mcTool.h"
#include "util/utFilePaths.h"
#include "util/utParameterList.h"
#include "util/utStringConv.h"

namespace fs = std::filesystem;

bool mcMachineFileWriter::WalkMoves(mcToolpath* toolpath, mcToolpathOutput& sink, bool firstToolpath)
{
    if (!m_progress)
        return toolpath->OutputMoves(&sink, firstToolpath, nullptr);
    mcProgressOutput counted(sink, *m_progress);
    const bool ok = toolpath->OutputMoves(&counted, firstToolpath, nullptr);
    if (m_progress->IsCancelled())
        m_cancelled = true;
    // A cancel turns even a completed walk into a failure, so the callers stop; Write tells the
    // two apart by m_cancelled.
    return ok && !m_cancelled;
}

// A dry run of the toolpaths into a counter instead of the sink. It dereferences m_progress, so
// Write sets that first; after a cancel the count is partial and Write gives up the run.
uint64_t mcMachineFileWriter::CountMoves(const mcToolpathOutput& sink)
{
    mcCountingOutput counter(sink, *m_progress);
    for (mcToolpath* tp : m_request->toolpaths) {
        if (m_progress->IsCancelled())
            break;
        tp->OutputMoves(&counter, true, nullptr);
    }
    return counter.moves;
}

bool mcMachineFileWriter::OutputToolpaths(mcToolpathOutput& sink, mcToolpathInfo& header)
{
    const std::vector<mcToolpath*>& toolpaths = m_request->toolpaths;
    if (!sink.BeginOutput(&header, true, &mcGetPostVariableList()) || !WalkMoves(toolpaths[0], sink, true))
        return false;
    for (size_t i = 1; i < toolpaths.size(); ++i) {
        // The one header object is refilled before BeginToolpath hands it to the sink; Write has
        // already filled it for the first toolpath.
        if (!header.SetFromToolpath(toolpaths[i]))
            return false;
        sink.BeginToolpath(&header);
        if (!WalkMoves(toolpaths[i], sink, false))
            return false;
    }
    return sink.EndOutput();
}

bool mcMachineFileWriter::OutputPanels(mcToolpathOutput& sink, mcToolpathInfo& header, mcDicedPanelManager& manager)
{
    // The name is taken apart before the loop because the loop overwrites it in the header. For
    // "part.nc" and a panel named "A1" the tile becomes "A1_part.nc" in the same folder.
    const fs::path output = utFsPath(header.GetOutputName());
    const fs::path folder = output.parent_path();
    const std::wstring stem = utWidePath(output.stem()), extension = utWidePath(output.extension());
    utParameterList& list = mcGetPostVariableList();
    int written = 0;
    for (int i = 0; i < manager.GetPanelCount(); ++i) {
        mcDicedPanel* panel = manager.GetPanel(i);
        header.SetOutputName(utWidePath(folder / utFsPath(panel->GetName() + L"_" + stem + extension)));
        panel->SetOutput(4, &sink);
        bool received = false;
        bool ok = true;
        for (mcToolpath* tp : m_request->toolpaths) {
            if (!header.SetFromToolpath(tp)) {
                ok = false;
                break;
            }
            // A first walk learns whether the panel holds any of the toolpath's moves.
            panel->ResetCounts(true);
            panel->BeginOutput(&header, !received, &list);
            // The result of this measuring walk is dropped; a cancel is picked up from m_cancelled
            // below.
            WalkMoves(tp, *panel, true);
            panel->EndOutput();
            if (m_cancelled)
                ok = false;
            const bool inside = panel->HasMoves();
            panel->ResetCounts(false);
            if (!ok)
                break;
            if (!inside)
                continue;
            // The first toolpath with moves in this panel opens the tile's output, and later ones
            // continue it. A panel that receives nothing is neither opened nor ended here.
            if (!received)
                ok = panel->BeginOutput(&header, true, &list);
            else
                panel->BeginToolpath(&header);
            ok = ok && WalkMoves(tp, *panel, !received);
            received = true;
            if (!ok)
                break;
        }
        if (ok && received)
            ok = panel->EndOutput();
        panel->SetOutput(-1, nullptr);
        if (!ok)
            return false;
        if (received)
            ++written;
    }
    // A tiled run in which no panel received a move counts as failed.
    return written > 0;
}

mcMachineFileWriter::Result mcMachineFileWriter::Write(const Request& request)
{
    m_outputError = 0;
    m_cancelled = false;
    if (request.path.empty() || request.toolpaths.empty() || !request.toolpaths[0])
        return Result::Failed;
    mcConfigPostProcessor pp(m_post.path);
    if (pp.IsInvalid())
        return Result::InvalidPost;
    m_splitsFiles = pp.SupportsFeature(mcFeatureTapeSplitting);
    mcToolpathInfo fresh;
    // A header passed in by the caller is changed in place: its toolpath data, its output name
    // and, in a tiled run, the name of the last panel reached.
    mcToolpathInfo& header = request.header ? *request.header : fresh;
    mcToolpath* first = request.toolpaths[0];
    if (!header.SetFromToolpath(first))
        return Result::Failed;
    header.SetOutputName(request.path);
    m_request = &request;

    utParameterList& list = mcGetPostVariableList();
    // The list is shared between runs, so it is emptied first; the run's own values are set after
    // the merge.
    list.RemoveAll();
    if (request.variableSource)
        list.Merge(request.variableSource, true, true);
    list.SetString(L"ppPostProcessor", m_post.name);
    auto toolLine = [](const mcToolpath* tp) {
        const mcTool* tool = tp->GetTool();
        if (!tool)
            return std::wstring();
        const char* name = tool->GetToolData().GetName();
        return std::to_wstring(tool->GetToolData().GetToolNumber()) + L" = " + utNarrowToWide(name ? name : "") +
               L"\r\n";
    };
    auto toolNumber = [](const mcToolpath* tp) {
        return tp->GetTool() ? tp->GetTool()->GetToolData().GetToolNumber() : -1;
    };
    std::wstring tools = toolLine(first), names = first->GetName() + L"\r\n";
    for (size_t i = 1; i < request.toolpaths.size(); ++i) {
        // Compared with the previous toolpath only, so the list follows the tool changes: tools 1,
        // 1, 2, 1 give lines for 1, 2 and 1.
        if (toolNumber(request.toolpaths[i]) != toolNumber(request.toolpaths[i - 1]))
            tools += toolLine(request.toolpaths[i]);
        names += request.toolpaths[i]->GetName() + L"\r\n";
    }
    list.SetString(L"ppToolsUsed", tools);
    list.SetString(L"ppToolpathsOutput", names);
    if (!request.documentPath.empty()) {
        list.SetString(L"FileName", utWidePath(utFsPath(request.documentPath).stem()));
        list.SetString(L"FilePath", request.documentPath);
    }

    mcDicedPanelManager* panels = request.panels;
    // A stream takes one run: the tiles, each a file of its own, are written to files only.
    const bool tiled = !request.stream && panels && panels->IsEnabled() && panels->GetPanelCount() > 1;
    mcWritingProgress progress(request.bar);
    bool ok = true;
    if (request.bar) {
        m_progress = &progress;
        // A tile walks every toolpath twice: once to learn whether it holds moves, once to write them.
        const uint64_t moves = CountMoves(pp);
        // 500 moves on 4 panels give a total of 4000. A toolpath outside a panel is walked once
        // there, not twice, so the count can end below the total; Show(100) then fills the bar.
        progress.SetTotal(tiled ? moves * 2 * static_cast<uint64_t>(panels->GetPanelCount()) : moves);
        progress.Show(0);
        ok = !progress.IsCancelled();
        m_cancelled = progress.IsCancelled();
    }
    pp.WriteInto(request.stream);
    // The tiles go in place together once the last is complete: a cancel or a failure in a later
    // tile leaves the files of the earlier tiles' names as they were too.
    pp.HoldFilesUntilCommitted(tiled);
    // The held tiles are committed only after OutputPanels succeeds.
    ok = ok && (tiled ? OutputPanels(pp, header, *panels) && pp.CommitHeldFiles() : OutputToolpaths(pp, header));
    if (ok && request.bar)
        progress.Show(100);
    m_progress = nullptr;
    m_request = nullptr;
    // Tested before ok, since a cancel makes ok false too and would otherwise be reported as a
    // failure.
    if (m_cancelled)
        return Result::Cancelled;
    if (!ok) {
        m_outputError = pp.GetOutputError();
        return Result::Failed;
    }
    return Result::Written;
}
