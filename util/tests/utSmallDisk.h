// A small file system of its own for a test: a tmpfs of the given size mounted on a fresh folder,
// so a save can meet a full disk or a read-only folder as it would on a user's machine. Only root
// may mount; elsewhere Mounted() is false and Why() says so, for GTEST_SKIP. Each disk has its own
// mount point, so tests running side by side (ctest -j) never share one, and the destructor always
// unmounts.
#pragma once
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

class utSmallDisk {
public:
    explicit utSmallDisk(size_t bytes)
    {
        if (::geteuid() != 0) {
            m_why = "mounting a small disk needs root";
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "zentu-disk-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data())) {
            m_why = std::string("no mount point: ") + std::strerror(errno);
            return;
        }
        m_path = name.data();
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("zentu-test", m_path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            m_why = std::string("tmpfs cannot be mounted here: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    ~utSmallDisk()
    {
        if (m_mounted && ::umount2(m_path.c_str(), 0) != 0)
            ::umount2(m_path.c_str(), MNT_DETACH);
        if (!m_path.empty())
            ::rmdir(m_path.c_str());
    }
    utSmallDisk(const utSmallDisk&) = delete;
    utSmallDisk& operator=(const utSmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Why() const { return m_why; }
    std::filesystem::path Path() const { return m_path; }
    // Everything on the disk stays, but nothing can be written any more.
    bool MakeReadOnly()
    {
        return m_mounted && ::mount(nullptr, m_path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // The names in the disk's top folder, sorted.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_path;
    std::string m_why;
    bool m_mounted = false;
};
