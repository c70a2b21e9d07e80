// One import of a DXF drawing into a fresh layer manager: a plain read first, then, when the caller's
// question allows it, a lenient read that drops what is damaged and reports it. After a failed read
// the holder keeps no layer manager, so nothing of the drawing reaches the job.
#pragma once

#include "import/reader/dxfAuditReport.h"
#include "import/reader/dxfReader.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class vcCadLayerManager;

class dxfImport {
public:
    dxfImport();
    ~dxfImport();
    dxfImport(const dxfImport&) = delete;
    dxfImport& operator=(const dxfImport&) = delete;

    // Asked after a failed plain read (not for a refused DWG or an empty file): true reads again
    // leniently.
    using RetryQuestion = std::function<bool(const std::wstring& reason)>;

    bool ReadFile(const std::string& path, bool recover, bool metric, const RetryQuestion& retry = {});
    bool ReadBuffer(std::string_view bytes, bool recover, bool metric, const RetryQuestion& retry = {});

    // The layers read; null after a failed read.
    vcCadLayerManager* GetLayerManager() const { return m_layers.get(); }
    // Hands the layers to the caller.
    std::unique_ptr<vcCadLayerManager> TakeLayerManager();
    const std::wstring& GetReason() const { return m_reader.GetReason(); }
    // The findings of the last lenient read.
    const std::vector<dxfAuditReport>& GetAuditReports() const { return m_reader.GetAuditReports(); }
    bool WasRecoverRead() const { return m_recovered; }
    // The progress callback of every read that follows (see dxfReadOptions); a cancelled read
    // imports nothing and asks no retry question.
    void SetProgress(std::function<bool(int percent)> progress) { m_progress = std::move(progress); }
    bool WasCancelled() const { return m_reader.WasCancelled(); }
    // The last read: what the drawing held, what was left out, its units.
    const dxfReader& GetReader() const { return m_reader; }

private:
    bool Read(const std::function<bool(dxfGeometrySink&, const dxfReadOptions&)>& read, bool dwg, bool recover,
              bool metric, const RetryQuestion& retry, std::size_t fileBytes);

    dxfReader m_reader;
    std::unique_ptr<vcCadLayerManager> m_layers;
    std::function<bool(int percent)> m_progress;
    bool m_recovered = false;
};
