/*
 * Reads and writes compound files through libgsf, and pulls single entries out of ZIP archives.
 * The reader keeps a stack of entered storages and one cached element of the current storage; its
 * calls that take an index work on the top of that stack, so moving up or down has to drop the
 * cached element. The writer keeps a similar stack plus at most one open stream, and remembers its
 * first failure until Finish reports it. Library objects are reference counted, and much of the
 * care here goes into who holds which reference and in what order they are let go.
 */
#include "platform/CompoundFile.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile-zip.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <mutex>
#include <utility>

namespace {
// The most that one library read asks for while a stream is read: 65536 bytes. A stream of 150000
// bytes is read as 65536, 65536 and 18928.
constexpr size_t kReadPiece = size_t(1) << 16;
// One hook for the whole process: ReadStream and ReadAt both call it, whichever reader they belong
// to.
CompoundFileReader::ReadStepHook g_readStepHook = nullptr;

void DropLibraryMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// Has to run before any other library call, so Open, Start and ReadZipEntry each begin with it;
// after the first time it does nothing.
void InitGsf()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // The library complains on the console about damaged files; the readers report them by
        // failing.
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING);
        // Handlers are set per log domain, and only critical messages and warnings of these two
        // domains are dropped.
        for (const char* domain : {"libgsf:msole", "libgsf"})
            g_log_set_handler(domain, levels, DropLibraryMessage, nullptr);
    });
}

// One reference to an object of the library's.
template <typename T>
class GObjectRef {
public:
    // Takes over a reference the caller already owns and adds none. For a borrowed pointer call
    // g_object_ref first, as EnterStorage and OpenStream do, or the object is released once too
    // often.
    explicit GObjectRef(T* object = nullptr) : m_object(object) {}
    ~GObjectRef() { Reset(); }
    GObjectRef(GObjectRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    GObjectRef& operator=(GObjectRef&& other) noexcept
    {
        // Without this check, moving an object onto itself would release the reference it is meant
        // to keep.
        if (this != &other) {
            Reset();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    T* Get() const { return m_object; }
    void Reset()
    {
        if (m_object)
            g_object_unref(m_object);
        m_object = nullptr;
    }

private:
    T* m_object;
};

std::string Quoted(const char* name)
{
    // A null name is shown as empty quotes, since a std::string cannot be built from a null
    // pointer.
    return std::string("\"") + (name ? name : "") + "\"";
}
}  // namespace

// The storages entered (the root first) and the element of the current storage last looked at,
// kept so that asking what it is and then reading it makes the library's object once.
struct CompoundFileReader::Impl {
    std::vector<GObjectRef<GsfInfile>> storages;
    // The place of child in the current storage, -1 while none is kept. The two change together.
    int childIndex = -1;
    GObjectRef<GsfInput> child;

    GsfInfile* Current() const { return storages.empty() ? nullptr : storages.back().Get(); }
    // An index means something only within one storage, so this must run whenever the current
    // storage changes; otherwise Child could answer with an element of the storage just left.
    void Forget()
    {
        child.Reset();
        childIndex = -1;
    }
    // The pointer is borrowed from the cache: it holds until Forget or until another index is
    // asked for. A failed lookup leaves childIndex at -1, so the same index is looked up again
    // next time. Asking for -1 itself gives null.
    GsfInput* Child(int index)
    {
        if (index != childIndex) {
            Forget();
            if (GsfInfile* storage = Current(); storage && index >= 0 && index < gsf_infile_num_children(storage))
                child = GObjectRef<GsfInput>(gsf_infile_child_by_index(storage, index));
            if (child.Get())
                childIndex = index;
        }
        return child.Get();
    }
    // A storage can have children (even none); a stream answers -1.
    static bool IsStorage(GsfInput* input)
    {
        // The type alone does not decide it, because the library's compound file reader uses the
        // same type for streams; the count tells them apart.
        return GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0;
    }
};

CompoundFileReader::CompoundFileReader() : m_impl(std::make_unique<Impl>()) {}

CompoundFileReader::~CompoundFileReader() = default;

// Returns false so that callers can fail in one statement. Later successes do not clear the
// reason, except a successful Open, so judge a call by its result and not by GetError.
bool CompoundFileReader::Fail(std::string reason)
{
    m_error = std::move(reason);
    return false;
}

void CompoundFileReader::SetReadStepHook(ReadStepHook hook)
{
    g_readStepHook = hook;
}

bool CompoundFileReader::Open(const std::string& path)
{
    // Happens before the new file is tried, so after a failed Open the earlier file is closed too.
    Close();
    InitGsf();
    GError* error = nullptr;
    GObjectRef<GsfInput> input(gsf_input_stdio_new(path.c_str(), &error));
    if (!input.Get()) {
        // The message is copied into reason here because it belongs to error, which is freed next.
        std::string reason = "cannot read " + Quoted(path.c_str()) + (error ? std::string(": ") + error->message : "");
        if (error)
            g_error_free(error);
        return Fail(std::move(reason));
    }
    if (error)
        g_error_free(error);
    // The library expects a null error pointer on entry, and the one freed above would dangle.
    error = nullptr;
    GObjectRef<GsfInfile> root(gsf_infile_msole_new(input.Get(), &error));
    if (error)
        g_error_free(error);
    if (!root.Get())
        return Fail(Quoted(path.c_str()) + " is no compound file");
    m_impl->storages.push_back(std::move(root));
    m_error.clear();
    return true;
}

void CompoundFileReader::Close()
{
    m_impl->Forget();
    m_impl->storages.clear();
}

bool CompoundFileReader::IsOpen() const
{
    return !m_impl->storages.empty();
}

int CompoundFileReader::GetCount() const
{
    GsfInfile* storage = m_impl->Current();
    // A negative count from the library becomes 0, so callers can loop up to it.
    return storage ? std::max(gsf_infile_num_children(storage), 0) : 0;
}

int CompoundFileReader::GetDepth() const
{
    // With the root and two storages entered the stack holds 3, which gives depth 2; an empty
    // stack gives -1.
    return static_cast<int>(m_impl->storages.size()) - 1;
}

bool CompoundFileReader::GetName(int index, std::string& name)
{
    GsfInfile* storage = m_impl->Current();
    // GetCount supplies the upper bound. name is assigned only on success, so a failure leaves the
    // caller's string alone.
    const char* found = storage && index >= 0 && index < GetCount() ? gsf_infile_name_by_index(storage, index) : nullptr;
    if (!found)
        return Fail("no element " + std::to_string(index) + " in this storage");
    name = found;
    return true;
}

bool CompoundFileReader::IsStorage(int index, bool& storage)
{
    GsfInput* child = m_impl->Child(index);
    if (!child)
        return Fail("no element " + std::to_string(index) + " in this storage");
    storage = Impl::IsStorage(child);
    return true;
}

bool CompoundFileReader::EnterStorage(int index)
{
    GsfInput* child = m_impl->Child(index);
    if (!child)
        return Fail("no element " + std::to_string(index) + " in this storage");
    if (!Impl::IsStorage(child))
        return Fail("element " + std::to_string(index) + " " + Quoted(gsf_input_name(child)) + " is a stream, not a storage");
    // The cache holds the only reference taken so far and Forget gives it up, so the stack needs
    // its own first. In the other order child could be destroyed before it is pushed.
    g_object_ref(child);
    m_impl->Forget();
    m_impl->storages.emplace_back(GSF_INFILE(child));
    return true;
}

bool CompoundFileReader::LeaveStorage()
{
    // Covers both the root (1 entry) and a closed reader (0 entries).
    if (m_impl->storages.size() < 2)
        return Fail("the root storage has no parent");
    m_impl->Forget();
    m_impl->storages.pop_back();
    return true;
}

// bytes stays as it was when the element is missing, is a storage or has no size. Once reading has
// begun, a failure leaves partial content there that must not be used.
bool CompoundFileReader::ReadStream(int index, std::vector<uint8_t>& bytes)
{
    GsfInput* child = m_impl->Child(index);
    if (!child)
        return Fail("no element " + std::to_string(index) + " in this storage");
    if (Impl::IsStorage(child))
        return Fail("element " + std::to_string(index) + " " + Quoted(gsf_input_name(child)) + " is a storage, not a stream");
    const gsf_off_t size = gsf_input_size(child);
    if (size < 0)
        return Fail("the stream " + Quoted(gsf_input_name(child)) + " has no size");
    bytes.clear();
    // Room for the whole stream at once: no copies of what was read as it grows. A size past
    // what memory holds is left to the reading below, which stops where the file does.
    try {
        bytes.reserve(static_cast<size_t>(size));
    } catch (const std::exception&) {
    }
    gsf_off_t left = size;
    while (left > 0) {
        const size_t piece = static_cast<size_t>(std::min<gsf_off_t>(left, kReadPiece));
        const size_t at = bytes.size();
        // Grows by one piece at a time, so a damaged file that claims a huge size fails at the
        // first missing piece, before memory for the rest is filled.
        bytes.resize(at + piece);
        if (!gsf_input_read(child, piece, bytes.data() + at))
            return Fail("the stream " + Quoted(gsf_input_name(child)) + " is cut short");
        left -= static_cast<gsf_off_t>(piece);
        if (g_readStepHook)
            g_readStepHook();
    }
    // Read to its end: asked again, the element is made afresh.
    m_impl->Forget();
    return true;
}

// The library's stream: its own reference, which keeps what it reads from open.
struct CompoundStreamInput::Impl {
    GObjectRef<GsfInput> input;
};

CompoundStreamInput::CompoundStreamInput(std::unique_ptr<Impl> impl, uint64_t size) : m_impl(std::move(impl)), m_size(size) {}

CompoundStreamInput::~CompoundStreamInput() = default;

bool CompoundStreamInput::ReadAt(uint64_t offset, void* bytes, size_t count)
{
    // Subtracts instead of adding, since offset + count could wrap around. With a size of 1000,
    // offset 900 and count 200 fail because 200 > 100; offset 1000 with count 0 succeeds.
    if (offset > m_size || count > m_size - offset)
        return false;
    GsfInput* input = m_impl->input.Get();
    // Consecutive reads continue where the last one stopped and need no seek. gsf_input_seek
    // returns true on failure, unlike the read below.
    if (count > 0 && gsf_input_tell(input) != static_cast<gsf_off_t>(offset) &&
        gsf_input_seek(input, static_cast<gsf_off_t>(offset), G_SEEK_SET))
        return false;
    auto* out = static_cast<guint8*>(bytes);
    while (count > 0) {
        const size_t piece = std::min(count, kReadPiece);
        if (!gsf_input_read(input, piece, out))
            return false;
        out += piece;
        count -= piece;
        if (g_readStepHook)
            g_readStepHook();
    }
    return true;
}

std::unique_ptr<CompoundStreamInput> CompoundFileReader::OpenStream(int index)
{
    GsfInput* child = m_impl->Child(index);
    if (!child) {
        Fail("no element " + std::to_string(index) + " in this storage");
        return nullptr;
    }
    if (Impl::IsStorage(child)) {
        Fail("element " + std::to_string(index) + " " + Quoted(gsf_input_name(child)) + " is a storage, not a stream");
        return nullptr;
    }
    const gsf_off_t size = gsf_input_size(child);
    if (size < 0) {
        Fail("the stream " + Quoted(gsf_input_name(child)) + " has no size");
        return nullptr;
    }
    auto impl = std::make_unique<CompoundStreamInput::Impl>();
    // A reference for the new object, taken before Forget drops the cached one.
    g_object_ref(child);
    impl->input = GObjectRef<GsfInput>(child);
    // The stream is the caller's now: asked again, the element is made afresh.
    m_impl->Forget();
    return std::make_unique<CompoundStreamInput>(std::move(impl), static_cast<uint64_t>(size));
}

// The library's compound file over the caller's file, the storages entered (the root first) and
// the stream being written.
struct CompoundFileWriter::Impl {
    // Each raw pointer in this struct owns one reference, given up by CloseOutput or the
    // destructor.
    GsfOutput* sink = nullptr;
    std::vector<GsfOutfile*> storages;
    GsfOutput* stream = nullptr;
    bool failed = false;

    ~Impl()
    {
        // Unfinished: the library closes what it still holds, into a file nothing will keep.
        if (stream)
            g_object_unref(stream);
        // Innermost storage first and the sink last, so that parents outlive the children that
        // write into them.
        while (!storages.empty()) {
            g_object_unref(storages.back());
            storages.pop_back();
        }
        if (sink)
            g_object_unref(sink);
    }
};

CompoundFileWriter::CompoundFileWriter() : m_impl(std::make_unique<Impl>()) {}

CompoundFileWriter::~CompoundFileWriter() = default;

bool CompoundFileWriter::Start(FILE* file, const std::string& path)
{
    InitGsf();
    // Replacing the state lets go of a file left unfinished by an earlier Start and clears its
    // failure.
    m_impl = std::make_unique<Impl>();
    m_error = 0;
    // The stream stays the caller's: closing the library's output only flushes it.
    m_impl->sink = file ? gsf_output_stdio_new_FILE(path.c_str(), file, TRUE) : nullptr;
    GsfOutfile* root = m_impl->sink ? gsf_outfile_msole_new(m_impl->sink) : nullptr;
    if (!root) {
        // The sink may exist without a root; this flag then keeps Finish from reporting success.
        m_impl->failed = true;
        m_error = ENOMEM;
        return false;
    }
    m_impl->storages.push_back(root);
    return true;
}

// The first failure wins; later ones do not change the error code.
void CompoundFileWriter::Fail()
{
    if (m_impl->failed)
        return;
    m_impl->failed = true;
    // The stdio output records errno with its failure; anything else is no system error.
    const GError* failure = m_impl->sink ? gsf_output_error(m_impl->sink) : nullptr;
    // A recorded code of 28 is passed on as 28; a code of 0, or no record, becomes EIO.
    m_error = failure && failure->code > 0 ? failure->code : EIO;
}

namespace {
// Closes an element of the library's and lets it go; false when closing failed.
bool CloseOutput(GsfOutput*& output)
{
    // An output that is already closed counts as success. Finish relies on this for the sink, and
    // the reference is dropped and the pointer nulled even when closing fails.
    const bool ok = gsf_output_is_closed(output) || gsf_output_close(output);
    g_object_unref(output);
    output = nullptr;
    return ok;
}
}  // namespace

// False means nothing was added. A failure while closing a storage that is not entered still
// returns true and shows up in later writes and in Finish.
bool CompoundFileWriter::BeginStorage(const std::string& name, bool enter)
{
    if (m_impl->storages.empty() || m_impl->stream)
        return false;
    GsfOutput* storage = gsf_outfile_new_child(m_impl->storages.back(), name.c_str(), TRUE);
    if (!storage)
        return false;
    if (enter)
        m_impl->storages.push_back(GSF_OUTFILE(storage));
    else if (!CloseOutput(storage))
        Fail();
    return true;
}

bool CompoundFileWriter::EndStorage()
{
    if (m_impl->storages.size() < 2 || m_impl->stream)
        return false;
    auto* storage = GSF_OUTPUT(m_impl->storages.back());
    // Leaves the stack before it is closed, so CloseOutput releases the reference and the
    // destructor does not meet it again.
    m_impl->storages.pop_back();
    if (!CloseOutput(storage))
        Fail();
    return true;
}

bool CompoundFileWriter::BeginStream(const std::string& name)
{
    if (m_impl->storages.empty() || m_impl->stream)
        return false;
    m_impl->stream = gsf_outfile_new_child(m_impl->storages.back(), name.c_str(), FALSE);
    return m_impl->stream != nullptr;
}

bool CompoundFileWriter::Write(const void* bytes, size_t count)
{
    if (!m_impl->stream || m_impl->failed)
        return false;
    // Zero bytes succeed without a library call, so bytes may then be null.
    if (count > 0 && !gsf_output_write(m_impl->stream, count, static_cast<const guint8*>(bytes))) {
        Fail();
        return false;
    }
    return true;
}

bool CompoundFileWriter::EndStream()
{
    if (!m_impl->stream)
        return false;
    // CloseOutput nulls the stream through its reference parameter, which is what allows the next
    // element to begin. True only says that a stream was ended; a failed close is kept for Finish.
    if (!CloseOutput(m_impl->stream))
        Fail();
    return true;
}

bool CompoundFileWriter::InStream() const
{
    return m_impl->stream != nullptr;
}

// Works once per Start, because the sink is null afterwards and a second call returns false. With
// storages A and B entered, it closes B, A, the root and then the sink, and goes on past failures
// so that everything is released.
bool CompoundFileWriter::Finish()
{
    if (m_impl->stream || !m_impl->sink)
        return false;
    while (!m_impl->storages.empty()) {
        auto* storage = GSF_OUTPUT(m_impl->storages.back());
        m_impl->storages.pop_back();
        if (!CloseOutput(storage))
            Fail();
    }
    // Closing the compound file closes (flushes) its output too.
    if (!CloseOutput(m_impl->sink))
        Fail();
    return !m_impl->failed;
}

bool ReadZipEntry(const std::string& path, const std::string& name, std::string& bytes)
{
    InitGsf();
    GError* error = nullptr;
    GObjectRef<GsfInput> file(gsf_input_stdio_new(path.c_str(), &error));
    if (error)
        g_error_free(error);
    if (!file.Get())
        return false;
    error = nullptr;
    GObjectRef<GsfInfile> zip(gsf_infile_zip_new(file.Get(), &error));
    if (error)
        g_error_free(error);
    if (!zip.Get())
        return false;
    GObjectRef<GsfInput> entry(gsf_infile_child_by_name(zip.Get(), name.c_str()));
    // A folder in the archive has a child count of 0 or more and is refused, as in
    // Impl::IsStorage.
    if (!entry.Get() || (GSF_IS_INFILE(entry.Get()) && gsf_infile_num_children(GSF_INFILE(entry.Get())) >= 0))
        return false;
    const gsf_off_t size = gsf_input_size(entry.Get());
    if (size < 0)
        return false;
    bytes.assign(static_cast<size_t>(size), '\0');
    // An empty entry succeeds without a read. If the read fails, bytes already has the entry's
    // size but not its content.
    return size == 0 || gsf_input_read(entry.Get(), static_cast<size_t>(size), reinterpret_cast<guint8*>(bytes.data()));
}
