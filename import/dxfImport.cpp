#include "import/dxfImport.h"

#include "drawing/vcCadLayerManager.h"
#include "import/dxfContourSink.h"
#include "platform/HeapReserve.h"


dxfImport::dxfImport() : m_layers(std::make_unique<vcCadLayerManager>()) {}

dxfImport::~dxfImport() = default;

std::unique_ptr<vcCadLayerManager> dxfImport::TakeLayerManager() { return std::move(m_layers); }

bool dxfImport::Read(const std::function<bool(dxfGeometrySink&, const dxfReadOptions&)>& read, bool dwg,
                     bool recover, bool metric, const RetryQuestion& retry, std::size_t fileBytes)
{
    m_layers = std::make_unique<vcCadLayerManager>();
    m_recovered = recover;
    dxfReadOptions options;
    options.recover = recover;
    options.metric = metric;
    options.deviation = metric ? 0.001 : 0.00004;
    options.progress = m_progress;
    bool ok;
    {
        // Per byte of a drawing file, the heap its objects may take: a circle written in 64 bytes of
        // text becomes some 1,700 bytes of contour, spans, drawing object and parameter (27 per
        // byte), a ring of bulged spans 16 per byte, a polyline of many vertices 10. Room left
        // untouched costs no memory; objects beyond the room lie on small pages, slower to walk.
        constexpr std::size_t kBytesPerFileByte = 32;
        HeapReserve room(HeapReserve::Bounded(fileBytes * kBytesPerFileByte));
        // The room's pages are made ready beside the read, a few megabytes ahead of the last
        // object made (the reader's collector and the sink say where).
        room.PrepareAhead();
        dxfContourSink sink(m_layers.get(), metric);
        ok = read(sink, options);
    }
    if (ok) return true;
    m_layers.reset();
    if (!recover && !dwg && !m_reader.WasCancelled() && !m_reader.IsBeyondRecovery() && retry &&
        retry(m_reader.GetReason()))
        return Read(read, dwg, true, metric, retry, fileBytes);
    return false;
}

bool dxfImport::ReadBuffer(std::string_view bytes, bool recover, bool metric, const RetryQuestion& retry)
{
    return Read([&](dxfGeometrySink& sink, const dxfReadOptions& o) { return m_reader.ReadBuffer(bytes, sink, o); },
                dxfReader::IsDwg(bytes), recover, metric, retry, bytes.size());
}

bool dxfImport::ReadFile(const std::string& path, bool recover, bool metric, const RetryQuestion& retry)
{
    dxfFileBytes bytes;
    if (!dxfReader::LoadFile(path, bytes)) {
        m_layers.reset();
        return Read([&](dxfGeometrySink& sink, const dxfReadOptions& o) { return m_reader.ReadFile(path, sink, o); },
                    false, recover, metric, retry, 0);
    }
    return ReadBuffer(bytes.View(), recover, metric, retry);
}
