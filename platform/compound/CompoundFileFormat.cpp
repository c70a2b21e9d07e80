/*
 * Reads and writes OLE compound files, which hold streams in nested storages, through libgsf.
 * ReadCompoundFile walks the tree depth first and hands storages and streams to the caller's sink,
 * stopping at the first failure or refusal. CompoundFileWriter builds a file in memory: open
 * storages form a stack, new entries go into the innermost one, and Finish must come before
 * GetBytes.
 */
#include "platform/compound/CompoundFileFormat.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <mutex>

namespace {
// Streams are read in pieces of this size, so the buffer grows with what has been read and not at
// once to the size the input claims.
constexpr size_t kReadChunk = 1 << 16;

void DropLibraryMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// Both the reader and the writer call this first; call_once lets one thread do the setup while
// others wait for it to be done.
void InitGsf()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // The library complains on the console about damaged files; reading reports them by failing.
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING);
        for (const char* domain : {"libgsf:msole", "libgsf"})
            g_log_set_handler(domain, levels, DropLibraryMessage, nullptr);
    });
}

// Takes over the one reference it is given, without adding another, and drops it at the end of the
// scope. Copying is ruled out because two holders would drop the same reference twice.
template <typename T>
struct GObjectPtr {
    T* p = nullptr;
    explicit GObjectPtr(T* obj = nullptr) : p(obj) {}
    ~GObjectPtr()
    {
        if (p) g_object_unref(p);
    }
    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
};

// Replaces what out held. After a failure out may hold part of the stream and a piece never
// filled, so the caller must not use it.
bool ReadInput(GsfInput* input, std::vector<uint8_t>& out)
{
    const gsf_off_t size = gsf_input_size(input);
    if (size < 0) return false;
    out.clear();
    gsf_off_t left = size;
    while (left > 0) {
        const size_t chunk = static_cast<size_t>(std::min<gsf_off_t>(left, kReadChunk));
        const size_t at = out.size();
        out.resize(at + chunk);
        if (!gsf_input_read(input, chunk, out.data() + at)) return false;
        left -= static_cast<gsf_off_t>(chunk);
    }
    return true;
}

// Calls itself for each nested storage, so the depth of the calls follows the depth of the file.
// Entries already given to the sink are not taken back when a later one fails.
bool ReadChildren(GsfInfile* in, CompoundFileSink& sink)
{
    const int n = gsf_infile_num_children(in);
    for (int i = 0; i < n; ++i) {
        const char* name = gsf_infile_name_by_index(in, i);
        GObjectPtr<GsfInput> child(gsf_infile_child_by_index(in, i));
        if (!child.p || !name) return false;
        // A storage can have children (even none); a stream answers -1.
        if (GSF_IS_INFILE(child.p) && gsf_infile_num_children(GSF_INFILE(child.p)) >= 0) {
            if (!sink.EnterStorage(name)) return false;
            const bool ok = ReadChildren(GSF_INFILE(child.p), sink);
            // Called even when a child failed, so that every storage the sink agreed to enter is
            // also left; one it refused is not.
            sink.LeaveStorage();
            if (!ok) return false;
        } else {
            std::vector<uint8_t> bytes;
            if (!ReadInput(child.p, bytes) || !sink.Stream(name, std::move(bytes))) return false;
        }
    }
    return true;
}
}  // namespace

bool ReadCompoundFile(const std::string& path, CompoundFileSink& sink)
{
    InitGsf();
    GError* err = nullptr;
    GObjectPtr<GsfInput> input(gsf_input_stdio_new(path.c_str(), &err));
    if (err) g_error_free(err);
    // GLib expects an empty error slot, and the earlier error has just been freed.
    err = nullptr;
    // A file that could not be opened leaves infile null as well, so the one test at the end
    // covers both steps.
    GObjectPtr<GsfInfile> infile(input.p ? gsf_infile_msole_new(input.p, &err) : nullptr);
    if (err) g_error_free(err);
    return infile.p && ReadChildren(infile.p, sink);
}

// The writer's state: sink is the memory written to and file the compound file laid out on it.
// Each pointer, also those in open, holds one reference that must be dropped once. file stays null
// when the setup failed, and the calls that add entries or finish then return false.
struct CompoundFileWriter::Impl {
    GsfOutput* sink = nullptr;
    GsfOutfile* file = nullptr;
    std::vector<GsfOutput*> open;  // the storages begun and not yet ended, innermost last
    bool finished = false;

    GsfOutfile* Current() const { return open.empty() ? file : GSF_OUTFILE(open.back()); }
};

CompoundFileWriter::CompoundFileWriter() : m_impl(new Impl)
{
    InitGsf();
    m_impl->sink = gsf_output_memory_new();
    if (m_impl->sink)
        m_impl->file = gsf_outfile_msole_new(m_impl->sink);
}

CompoundFileWriter::~CompoundFileWriter()
{
    // Goes from the innermost storage outwards, then to the file and last to the memory beneath
    // it, so nothing is released before what was built on it.
    for (auto it = m_impl->open.rbegin(); it != m_impl->open.rend(); ++it)
        g_object_unref(*it);
    if (m_impl->file) g_object_unref(m_impl->file);
    if (m_impl->sink) {
        if (!gsf_output_is_closed(m_impl->sink)) gsf_output_close(m_impl->sink);
        g_object_unref(m_impl->sink);
    }
    delete m_impl;
}

bool CompoundFileWriter::IsReady() const
{
    return m_impl->file != nullptr;
}

// TRUE asks for a storage and not a stream. The new reference stays on the stack until EndStorage
// or the destructor drops it.
bool CompoundFileWriter::BeginStorage(const std::string& name)
{
    if (!m_impl->file || m_impl->finished) return false;
    GsfOutput* child = gsf_outfile_new_child(m_impl->Current(), name.c_str(), TRUE);
    if (!child) return false;
    m_impl->open.push_back(child);
    return true;
}

bool CompoundFileWriter::EndStorage()
{
    if (m_impl->open.empty()) return false;
    GsfOutput* child = m_impl->open.back();
    // Taken off before closing, so a storage whose close fails is not closed again and the loop in
    // Finish always comes to an end.
    m_impl->open.pop_back();
    const bool closed = gsf_output_close(child);
    g_object_unref(child);
    return closed;
}

bool CompoundFileWriter::AddStream(const std::string& name, const uint8_t* bytes, size_t size)
{
    if (!m_impl->file || m_impl->finished) return false;
    GObjectPtr<GsfOutput> child(gsf_outfile_new_child(m_impl->Current(), name.c_str(), FALSE));
    if (!child.p) return false;
    // An empty stream is made without a write, so bytes may be null when size is 0.
    const bool ok = size == 0 || gsf_output_write(child.p, size, bytes);
    // Closed even after a failure, so the object is released in a sane state.
    const bool closed = gsf_output_close(child.p);
    return ok && closed;
}

bool CompoundFileWriter::Finish()
{
    if (!m_impl->file || m_impl->finished) return false;
    // Storages the caller left open are ended here, innermost first, before the file that contains
    // them is closed.
    while (!m_impl->open.empty())
        EndStorage();
    // From here on BeginStorage, AddStream and a second Finish are refused, and GetBytes is let
    // through.
    m_impl->finished = true;
    return gsf_output_close(GSF_OUTPUT(m_impl->file));
}

// Hands out a pointer into the memory the writer holds, not a copy, so it must not be used after
// the writer is destroyed. A length of 0 succeeds even with a null pointer.
bool CompoundFileWriter::GetBytes(const uint8_t*& bytes, size_t& size) const
{
    if (!m_impl->finished) return false;
    const gsf_off_t length = gsf_output_size(m_impl->sink);
    const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(m_impl->sink));
    if (length < 0 || (length > 0 && !data)) return false;
    bytes = data;
    size = static_cast<size_t>(length);
    return true;
}
