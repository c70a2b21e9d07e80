#include "util/utSSFile.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/CException.h"
#include "platform/COleStreamFile.h"
#include "util/utFilePaths.h"
#include "util/utReplaceFile.h"

namespace {
namespace fs = std::filesystem;

struct Node {
    std::wstring name;
    bool storage = false;
    bool removed = false;  // taken out of the tree: a stream still open on it can no longer save
    std::vector<uint8_t> data;
    std::vector<std::shared_ptr<Node>> children;
};

// What an open stream needs to know about its file when it hands its bytes back.
struct FileState {
    bool open = true;
    bool dirty = false;
};

struct Level {
    std::shared_ptr<Node> node;
    bool writable = false;
};

constexpr size_t kReadChunk = 1 << 16;
constexpr int kMaxDepth = 64;

void DropLibraryMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void InitGsf()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // The library complains on the console about damaged files; Open reports them by failing.
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING);
        for (const char* domain : {"libgsf:msole", "libgsf"})
            g_log_set_handler(domain, levels, DropLibraryMessage, nullptr);
    });
}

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

// The format's rules for a name: 1 to 31 UTF-16 units, none of / \ : ! and no control characters.
bool ValidName(const std::wstring& name)
{
    if (name.empty()) return false;
    size_t units = 0;
    for (wchar_t c : name) {
        auto u = static_cast<uint32_t>(c);
        if (u < 0x20 || c == L'/' || c == L'\\' || c == L':' || c == L'!') return false;
        if ((u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) return false;
        units += u > 0xFFFF ? 2 : 1;
    }
    return units <= utSSFile::kMaxNameChars;
}

// Element names compare without regard to case, as the format says.
bool SameName(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i]))) return false;
    return true;
}

void MarkRemoved(Node& node)
{
    node.removed = true;
    for (auto& c : node.children) MarkRemoved(*c);
}

std::shared_ptr<Node> FindChild(const Node& parent, const std::wstring& name)
{
    for (const auto& c : parent.children)
        if (SameName(c->name, name)) return c;
    return nullptr;
}

void RemoveChild(Node& parent, const std::shared_ptr<Node>& child)
{
    for (auto it = parent.children.begin(); it != parent.children.end(); ++it) {
        if (*it == child) {
            MarkRemoved(**it);
            parent.children.erase(it);
            return;
        }
    }
}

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

bool ReadChildren(GsfInfile* in, Node& parent, int depth)
{
    if (depth > kMaxDepth) return false;
    const int n = gsf_infile_num_children(in);
    for (int i = 0; i < n; ++i) {
        const char* name = gsf_infile_name_by_index(in, i);
        GObjectPtr<GsfInput> child(gsf_infile_child_by_index(in, i));
        if (!child.p || !name) return false;
        auto node = std::make_shared<Node>();
        node->name = utWidePath(std::string(name));
        // A storage can have children (even none); a stream answers -1.
        node->storage = GSF_IS_INFILE(child.p) && gsf_infile_num_children(GSF_INFILE(child.p)) >= 0;
        if (node->storage) {
            if (!ReadChildren(GSF_INFILE(child.p), *node, depth + 1)) return false;
        } else if (!ReadInput(child.p, node->data)) {
            return false;
        }
        parent.children.push_back(std::move(node));
    }
    return true;
}

bool WriteChildren(GsfOutfile* out, const Node& parent)
{
    for (const auto& c : parent.children) {
        const std::string name = utNativePath(c->name);
        GObjectPtr<GsfOutput> child(gsf_outfile_new_child(out, name.c_str(), c->storage ? TRUE : FALSE));
        if (!child.p) return false;
        bool ok = true;
        if (c->storage) ok = WriteChildren(GSF_OUTFILE(child.p), *c);
        else if (!c->data.empty()) ok = gsf_output_write(child.p, c->data.size(), c->data.data());
        // Close even after a failure, so the object is released in a sane state.
        const bool closed = gsf_output_close(child.p);
        if (!ok || !closed) return false;
    }
    return true;
}

// Writes the compound file straight into a temporary file beside target and renames it over
// target; error receives the system's code of a failed write. The library writes each stream's
// bytes as they are and seeks back for the header and tables, so the file is never built in
// memory as well.
bool WriteFile(const std::string& target, const Node& root, int& error)
{
    utReplaceFile file;
    if (!file.Open(utWidePath(target))) {
        error = file.GetError();
        return false;
    }
    bool ok = true;
    {
        // The stream stays the replace file's: closing the library's output only flushes it.
        GObjectPtr<GsfOutput> sink(gsf_output_stdio_new_FILE(target.c_str(), file.GetStream(), TRUE));
        if (!sink.p) {
            error = ENOMEM;
            return false;
        }
        {
            GObjectPtr<GsfOutfile> outfile(gsf_outfile_msole_new(sink.p));
            ok = outfile.p != nullptr && WriteChildren(outfile.p, root);
            if (outfile.p) ok = gsf_output_close(GSF_OUTPUT(outfile.p)) && ok;
        }
        // Closing the compound file closes (flushes) its output too.
        if (!gsf_output_is_closed(sink.p)) ok = gsf_output_close(sink.p) && ok;
        if (!ok) {
            // The stdio output records errno with its failure; anything else is no system error.
            const GError* failure = gsf_output_error(sink.p);
            file.SetError(failure && failure->code > 0 ? failure->code : EIO);
        }
    }
    ok = ok && file.Commit();
    if (!ok) {
        error = file.GetError();
        file.Abandon();
    }
    return ok;
}

// A file written as it is made: the library's compound file open over the temporary file, with
// the storages entered and the stream being written. The library is called in the same order
// as WriteChildren calls it for the finished tree, so the bytes are the same.
struct Through {
    utReplaceFile file;  // declared first: the library's objects go before the file they write
    GsfOutput* sink = nullptr;
    std::vector<GsfOutfile*> storages;  // the root first
    GsfOutput* stream = nullptr;        // the stream being written
    bool failed = false;                // a write failed; its error is the file's

    Through() = default;
    Through(const Through&) = delete;
    Through& operator=(const Through&) = delete;
    ~Through() { Release(); }

    bool Start(const std::string& target, int& error)
    {
        if (!file.Open(utWidePath(target))) {
            error = file.GetError();
            return false;
        }
        sink = gsf_output_stdio_new_FILE(target.c_str(), file.GetStream(), TRUE);
        GsfOutfile* root = sink ? gsf_outfile_msole_new(sink) : nullptr;
        if (!root) {
            error = ENOMEM;
            return false;
        }
        storages.push_back(root);
        return true;
    }
    // Records a failed write once; later bytes are dropped and Finish fails with the error.
    void Fail()
    {
        if (failed) return;
        failed = true;
        const GError* failure = sink ? gsf_output_error(sink) : nullptr;
        file.SetError(failure && failure->code > 0 ? failure->code : EIO);
    }
    bool Write(const uint8_t* bytes, size_t count)
    {
        if (!stream) return false;
        if (!failed && !gsf_output_write(stream, count, bytes)) Fail();
        return true;
    }
    // Closes an element of the library's, keeping the first failure.
    void CloseOutput(GsfOutput*& output)
    {
        if (!gsf_output_is_closed(output) && !gsf_output_close(output)) Fail();
        g_object_unref(output);
        output = nullptr;
    }
    bool EndStream()
    {
        if (!stream) return false;
        CloseOutput(stream);
        return true;
    }
    void LeaveStorage()
    {
        auto* storage = GSF_OUTPUT(storages.back());
        storages.pop_back();
        CloseOutput(storage);
    }
    // Closes every storage and the file and renames it over the target.
    bool Finish(int& error)
    {
        while (!storages.empty()) LeaveStorage();
        if (!gsf_output_is_closed(sink)) CloseOutput(sink);
        const bool ok = !failed && file.Commit();
        error = file.GetError();
        return ok;
    }
    // Lets the library's objects go (closing them, which writes into the file nothing will keep).
    void Release()
    {
        if (stream) g_object_unref(stream);
        stream = nullptr;
        while (!storages.empty()) {
            g_object_unref(storages.back());
            storages.pop_back();
        }
        if (sink) g_object_unref(sink);
        sink = nullptr;
    }
};

bool Writable(unsigned mode)
{
    return (mode & (STGM_WRITE | STGM_READWRITE)) != 0;
}
}  // namespace

struct utSSFile::Impl {
    std::vector<Level> stack;  // back() is the current storage, front() the root
    std::wstring path;
    std::string nativePath;
    std::shared_ptr<Node> root;
    bool open = false;
    bool writable = false;
    bool created = false;
    int lockFd = -1;
    std::shared_ptr<FileState> state;
    std::shared_ptr<Through> through;  // a file written as it is made
    int lastError = 0;  // kept across Reset: read after a failed Create or Close

    // Locks an existing file against a second opening; true when there is nothing to lock.
    // Readers that only deny writing share the file with each other; every other opening has it
    // to itself.
    bool Lock(unsigned mode)
    {
        const unsigned share = mode & 0x70;
        if (share == STGM_SHARE_DENY_NONE) return true;
        const bool shared = share == STGM_SHARE_DENY_WRITE && !Writable(mode);
        lockFd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
        if (lockFd < 0) return errno == ENOENT;
        if (::flock(lockFd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
            Unlock();
            return false;
        }
        return true;
    }
    void Unlock()
    {
        if (lockFd >= 0) ::close(lockFd);  // closing releases the lock
        lockFd = -1;
    }
    void Reset()
    {
        if (state) state->open = false;
        if (root) MarkRemoved(*root);
        state.reset();
        through.reset();  // an unfinished file is removed
        stack.clear();
        root.reset();
        path.clear();
        nativePath.clear();
        open = writable = created = false;
        Unlock();
    }
    Level* Current() { return stack.empty() ? nullptr : &stack.back(); }
};

utSSFile::utSSFile() : m_impl(std::make_unique<Impl>()) {}

utSSFile::~utSSFile()
{
    Close();
}

bool utSSFile::IsOpen() const
{
    return m_impl->open;
}

int utSSFile::GetLastError() const
{
    return m_impl->lastError;
}

const std::wstring& utSSFile::GetPath() const
{
    return m_impl->path;
}

int utSSFile::GetDepth() const
{
    return m_impl->open ? static_cast<int>(m_impl->stack.size()) - 1 : -1;
}

bool utSSFile::IsStorageFile(const std::wstring& path)
{
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (path.empty() || path.size() > kMaxPathChars) return false;
    std::ifstream in(utNativePath(path), std::ios::binary);
    unsigned char head[8] = {};
    if (!in.read(reinterpret_cast<char*>(head), 8)) return false;
    return std::memcmp(head, kSignature, 8) == 0;
}

bool utSSFile::Create(const std::wstring& path, unsigned mode)
{
    Close();
    if (path.empty() || path.size() > kMaxPathChars || !Writable(mode)) return false;
    Impl& d = *m_impl;
    d.nativePath = utNativePath(path);
    std::error_code ec;
    const bool exists = fs::exists(d.nativePath, ec);
    const fs::path parent = fs::path(d.nativePath).parent_path();
    const bool folderOk = parent.empty() || fs::is_directory(parent, ec);
    d.lastError = 0;
    if (exists && !(mode & STGM_CREATE)) d.lastError = EEXIST;
    else if (!folderOk) d.lastError = ENOENT;
    else if (fs::is_directory(d.nativePath, ec)) d.lastError = EISDIR;
    else if (!d.Lock(mode)) d.lastError = errno != 0 ? errno : EWOULDBLOCK;
    if (d.lastError != 0) {
        d.Reset();
        return false;
    }
    d.root = std::make_shared<Node>();
    d.root->storage = true;
    d.stack.push_back({d.root, true});
    d.path = path;
    d.open = d.writable = d.created = true;
    d.state = std::make_shared<FileState>();
    return true;
}

bool utSSFile::CreateWriteThrough(const std::wstring& path, unsigned mode)
{
    if (!Create(path, mode)) return false;
    InitGsf();
    Impl& d = *m_impl;
    d.through = std::make_shared<Through>();
    if (!d.through->Start(d.nativePath, d.lastError)) {
        d.Reset();
        return false;
    }
    return true;
}

bool utSSFile::Open(const std::wstring& path, unsigned mode)
{
    Close();
    if (path.empty() || path.size() > kMaxPathChars) return false;
    InitGsf();
    Impl& d = *m_impl;
    d.nativePath = utNativePath(path);
    if (!d.Lock(mode)) {
        d.Reset();
        return false;
    }
    auto root = std::make_shared<Node>();
    root->storage = true;
    {
        GError* err = nullptr;
        GObjectPtr<GsfInput> input(gsf_input_stdio_new(d.nativePath.c_str(), &err));
        if (err) g_error_free(err);
        err = nullptr;
        GObjectPtr<GsfInfile> infile(input.p ? gsf_infile_msole_new(input.p, &err) : nullptr);
        if (err) g_error_free(err);
        if (!infile.p || !ReadChildren(infile.p, *root, 0)) {
            d.Reset();
            return false;
        }
    }
    d.root = root;
    d.writable = Writable(mode);
    d.stack.push_back({d.root, d.writable});
    d.path = path;
    d.open = true;
    d.state = std::make_shared<FileState>();
    return true;
}

bool utSSFile::Close()
{
    Impl& d = *m_impl;
    if (!d.open) return true;
    bool ok = true;
    d.lastError = 0;
    if (d.through) {
        // A stream still being written would leave the file without its end.
        ok = !d.through->stream && d.through->Finish(d.lastError);
    } else if (d.writable && (d.created || (d.state && d.state->dirty))) {
        InitGsf();
        ok = WriteFile(d.nativePath, *d.root, d.lastError);
    }
    d.Reset();
    return ok;
}

void utSSFile::Abandon()
{
    m_impl->Reset();
}

bool utSSFile::CreateStorage(const std::wstring& name, bool enter, unsigned mode)
{
    Impl& d = *m_impl;
    Level* cur = d.Current();
    if (!cur || !cur->writable || !ValidName(name) || d.stack.size() > kMaxDepth) return false;
    auto existing = FindChild(*cur->node, name);
    if (existing) {
        // What is written through stays.
        if (!(mode & STGM_CREATE) || d.through) return false;
        RemoveChild(*cur->node, existing);
    }
    if (d.through) {
        Through& t = *d.through;
        if (t.stream) return false;
        GsfOutput* storage = gsf_outfile_new_child(t.storages.back(), utNativePath(name).c_str(), TRUE);
        if (!storage) return false;
        if (enter) t.storages.push_back(GSF_OUTFILE(storage));
        else t.CloseOutput(storage);
    }
    auto node = std::make_shared<Node>();
    node->name = name;
    node->storage = true;
    cur->node->children.push_back(node);
    d.state->dirty = true;
    if (enter) d.stack.push_back({node, Writable(mode)});
    return true;
}

bool utSSFile::OpenStorage(const std::wstring& name, unsigned mode)
{
    Impl& d = *m_impl;
    Level* cur = d.Current();
    if (!cur || !ValidName(name) || d.through) return false;
    auto node = FindChild(*cur->node, name);
    if (!node || !node->storage) return false;
    if (Writable(mode) && !cur->writable) return false;
    d.stack.push_back({node, Writable(mode)});
    return true;
}

bool utSSFile::CloseStorage()
{
    Impl& d = *m_impl;
    if (d.stack.size() < 2) return false;
    if (d.through) {
        if (d.through->stream) return false;
        d.through->LeaveStorage();
    }
    d.stack.pop_back();
    return true;
}

namespace {
COleStreamFile::Commit MakeCommit(const std::shared_ptr<Node>& node, const std::shared_ptr<FileState>& state)
{
    std::weak_ptr<Node> weakNode = node;
    std::weak_ptr<FileState> weakState = state;
    return [weakNode, weakState](std::vector<uint8_t>&& bytes) {
        auto n = weakNode.lock();
        auto s = weakState.lock();
        if (!n || !s || !s->open || n->removed) return false;
        n->data = std::move(bytes);
        s->dirty = true;
        return true;
    };
}

// A stream object still open on another stream is closed first; false when its bytes could not be
// handed back.
bool CloseQuietly(COleStreamFile& stream)
{
    try {
        stream.Close();
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

bool StreamWrites(unsigned openFlags)
{
    return (openFlags & (CFile::modeWrite | CFile::modeReadWrite)) != 0;
}
}  // namespace

bool utSSFile::CreateStream(const std::wstring& name, COleStreamFile& stream, unsigned openFlags)
{
    Impl& d = *m_impl;
    Level* cur = d.Current();
    if (!cur || !cur->writable || !ValidName(name) || !CloseQuietly(stream)) return false;
    auto existing = FindChild(*cur->node, name);
    if (existing) {
        if (!(openFlags & CFile::modeCreate) || d.through) return false;
        RemoveChild(*cur->node, existing);
    }
    if (d.through) {
        Through& t = *d.through;
        if (t.stream) return false;
        t.stream = gsf_outfile_new_child(t.storages.back(), utNativePath(name).c_str(), FALSE);
        if (!t.stream) return false;
    }
    auto node = std::make_shared<Node>();
    node->name = name;
    cur->node->children.push_back(node);
    d.state->dirty = true;
    if (!d.through) {
        // A created stream is always writable: creating one only to read it makes no sense.
        stream.Attach({}, MakeCommit(node, d.state));
        return true;
    }
    std::weak_ptr<Through> weak = d.through;
    stream.AttachThrough(
        [weak](const uint8_t* bytes, size_t count) {
            auto file = weak.lock();
            return file && file->Write(bytes, count);
        },
        [weak] {
            auto file = weak.lock();
            return file && file->EndStream();
        });
    return true;
}

bool utSSFile::OpenStream(const std::wstring& name, COleStreamFile& stream, unsigned openFlags)
{
    Impl& d = *m_impl;
    Level* cur = d.Current();
    if (!cur || !ValidName(name) || d.through) return false;
    auto node = FindChild(*cur->node, name);
    if (!node || node->storage) return false;
    const bool write = StreamWrites(openFlags);
    if (write && !cur->writable) return false;
    if (!CloseQuietly(stream)) return false;
    stream.Attach(node->data, write ? MakeCommit(node, d.state) : COleStreamFile::Commit());
    return true;
}
