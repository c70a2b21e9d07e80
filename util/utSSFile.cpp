#include "util/utSSFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/CException.h"
#include "platform/COleStreamFile.h"
#include "platform/CompoundFile.h"
#include "platform/DiskFiles.h"
#include "util/utFilePaths.h"
#include "util/utLongWork.h"
#include "util/utReplaceFile.h"

namespace {
namespace fs = std::filesystem;

struct Node {
    std::wstring name;
    bool storage = false;
    bool removed = false;  // taken out of the tree: a stream still open on it can no longer save
    std::vector<uint8_t> data;
    std::vector<std::shared_ptr<Node>> children;
    // A stream of a file opened only to read is read when it is opened, from its place (the
    // element indexes from the root down); until then it holds no bytes.
    bool unread = false;
    std::vector<int> place;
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

constexpr int kMaxDepth = 64;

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

bool ReadChildren(CompoundFileReader& in, Node& parent, int depth, bool lazy, std::vector<int>& place)
{
    if (depth > kMaxDepth) return false;
    const int n = in.GetCount();
    for (int i = 0; i < n; ++i) {
        std::string name;
        auto node = std::make_shared<Node>();
        if (!in.GetName(i, name) || !in.IsStorage(i, node->storage)) return false;
        node->name = utWidePath(name);
        place.push_back(i);
        if (node->storage) {
            if (!in.EnterStorage(i) || !ReadChildren(in, *node, depth + 1, lazy, place) || !in.LeaveStorage())
                return false;
        } else if (lazy) {
            node->unread = true;
            node->place = place;
        } else if (!in.ReadStream(i, node->data)) {
            return false;
        }
        place.pop_back();
        parent.children.push_back(std::move(node));
    }
    return true;
}

// A stream not read when its file was opened, to be read from the file still open.
std::unique_ptr<CompoundStreamInput> OpenUnread(CompoundFileReader& in, const Node& node)
{
    if (node.place.empty()) return nullptr;
    while (in.GetDepth() > 0)
        if (!in.LeaveStorage()) return nullptr;
    for (size_t k = 0; k + 1 < node.place.size(); ++k)
        if (!in.EnterStorage(node.place[k])) return nullptr;
    return in.OpenStream(node.place.back());
}

bool WriteChildren(CompoundFileWriter& out, const Node& parent)
{
    for (const auto& c : parent.children) {
        const std::string name = utNativePath(c->name);
        if (c->storage) {
            if (!out.BeginStorage(name, true) || !WriteChildren(out, *c) || !out.EndStorage()) return false;
        } else if (!out.BeginStream(name) || (!c->data.empty() && !out.Write(c->data.data(), c->data.size())) ||
                   !out.EndStream()) {
            return false;
        }
    }
    return true;
}

// A compound file written straight into the temporary file beside its target, which Finish
// renames over the target: the whole tree at once (WriteFile), or element by element as the
// file is made (CreateWriteThrough), in the same order, so the bytes are the same. The file is
// never built in memory as well.
struct Through {
    utReplaceFile file;  // declared first: the writer goes before the file it writes
    CompoundFileWriter writer;

    bool Start(const std::string& target, int& error)
    {
        if (!file.Open(utWidePath(target))) {
            error = file.GetError();
            return false;
        }
        if (!writer.Start(file.GetStream(), target)) {
            error = writer.GetError();
            return false;
        }
        return true;
    }
    // A stream's bytes: a failed write is the file's, found when it is finished.
    bool Write(const uint8_t* bytes, size_t count)
    {
        if (!writer.InStream()) return false;
        writer.Write(bytes, count);
        return true;
    }
    // Closes every storage and the file and renames it over the target; error receives the
    // system's code of a failure.
    bool Finish(int& error, const std::function<bool()>& stillWanted = {}, const std::function<void()>& step = {})
    {
        // The last of the file (its storages' directory, a large stream's end) goes out here: the
        // window answers meanwhile.
        bool ok = false;
        utWorkAside([&] { ok = writer.Finish(); }, step);
        if (!ok) file.SetError(writer.GetError() != 0 ? writer.GetError() : EIO);
        ok = ok && file.Commit(stillWanted, step);
        error = file.GetError();
        if (!ok) file.Abandon();
        return ok;
    }
};

// Writes the whole tree into a temporary file beside target and renames it over target; error
// receives the system's code of a failed write.
bool WriteFile(const std::string& target, const Node& root, int& error)
{
    Through through;
    if (!through.Start(target, error)) return false;
    if (!WriteChildren(through.writer, root)) {
        error = through.writer.GetError() != 0 ? through.writer.GetError() : EIO;
        return false;
    }
    return through.Finish(error);
}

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
    FileLock lock;
    std::shared_ptr<FileState> state;
    std::shared_ptr<Through> through;  // a file written as it is made
    // A file opened only to read, with a lock that keeps writers out, stays open: its streams are
    // read from it a piece at a time as their readers ask, and nothing of them is kept in the tree.
    std::unique_ptr<CompoundFileReader> reader;
    int lastError = 0;  // kept across Reset: read after a failed Create or Close

    // Locks an existing file against a second opening: 0, also when there is nothing to lock,
    // or the system's error code. Readers that only deny writing share the file with each other;
    // every other opening has it to itself.
    int Lock(unsigned mode)
    {
        const unsigned share = mode & 0x70;
        if (share == STGM_SHARE_DENY_NONE) return 0;
        const bool shared = share == STGM_SHARE_DENY_WRITE && !Writable(mode);
        const int error = lock.Lock(nativePath, shared);
        return error == ENOENT ? 0 : error;
    }
    void Unlock() { lock.Release(); }
    void Reset()
    {
        if (state) state->open = false;
        if (root) MarkRemoved(*root);
        state.reset();
        through.reset();  // an unfinished file is removed
        reader.reset();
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
    else if (const int error = d.Lock(mode)) d.lastError = error;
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
    Impl& d = *m_impl;
    d.nativePath = utNativePath(path);
    if (d.Lock(mode) != 0) {
        d.Reset();
        return false;
    }
    auto root = std::make_shared<Node>();
    root->storage = true;
    {
        // Without a lock another program may change the file meanwhile: it is read whole now.
        const bool lazy = !Writable(mode) && d.lock.IsHeld();
        auto in = std::make_unique<CompoundFileReader>();
        std::vector<int> place;
        if (!in->Open(d.nativePath) || !ReadChildren(*in, *root, 0, lazy, place)) {
            d.Reset();
            return false;
        }
        if (lazy)
            d.reader = std::move(in);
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
    return Close({});
}

bool utSSFile::Close(const std::function<bool()>& stillWanted, const std::function<void()>& step)
{
    Impl& d = *m_impl;
    if (!d.open) return true;
    bool ok = true;
    d.lastError = 0;
    if (d.through) {
        // A stream still being written would leave the file without its end.
        ok = !d.through->writer.InStream() && d.through->Finish(d.lastError, stillWanted, step);
        // The lock held the file this one replaced: letting it go lets the system free that
        // file's blocks, about half a second for each gigabyte.
        utWorkAside([&] { d.Unlock(); }, step);
    } else if (d.writable && (d.created || (d.state && d.state->dirty))) {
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
    if (d.through && !d.through->writer.BeginStorage(utNativePath(name), enter)) return false;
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
    if (d.through && !d.through->writer.EndStorage()) return false;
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
    if (d.through && !d.through->writer.BeginStream(utNativePath(name))) return false;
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
            return file && file->writer.EndStream();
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
    if (node->unread) {
        // Read a piece at a time as the stream's reader asks, while the file is open: a big
        // stream is never held whole.
        std::shared_ptr<CompoundStreamInput> input;
        if (write || !d.reader || !(input = OpenUnread(*d.reader, *node))) return false;
        const uint64_t length = input->GetSize();
        std::weak_ptr<FileState> weakState = d.state;
        stream.AttachSource(
            [input, weakState](uint64_t offset, void* bytes, size_t count) {
                auto state = weakState.lock();
                return state && state->open && input->ReadAt(offset, bytes, count);
            },
            length);
        return true;
    }
    stream.Attach(node->data, write ? MakeCommit(node, d.state) : COleStreamFile::Commit());
    return true;
}
