// File names between the program's wide text and the file system's bytes. Linux file names are
// bytes, normally UTF-8; a name that is not valid UTF-8 still round-trips, each stray byte being
// carried in the wide text as one of the code points U+DC80..U+DCFF.
#pragma once
#include <filesystem>
#include <string>

std::string utNativePath(const std::wstring& path);
std::wstring utWidePath(const std::string& native);
std::filesystem::path utFsPath(const std::wstring& path);
std::wstring utWidePath(const std::filesystem::path& path);

// The part of a path after its last separator ('/' or the '\' of paths written on Windows); the
// whole text when it has none; empty for an empty path.
std::wstring utGetFileName(const std::wstring& path);

// A name typed with its extension over a proposal whose extension the file chooser keeps (GTK
// selects only "Untitled job" of "Untitled job.tsk", so typing "sign1.tsk" leaves
// "sign1.tsk.tsk") ends in the extension twice: the path with it once. Letters are compared
// without regard to case; any other path comes back as it is.
std::wstring utDropDoubledExtension(const std::wstring& path, const std::wstring& extension);

// The name a save chooser's answer stands for: the extension added when the name has none, and a
// name that ends in it twice (a typed "sign1.tsk" before the proposed ".tsk", case ignored) kept
// with it once. An empty extension or path is returned as it is.
std::wstring utSaveFileName(const std::wstring& path, const std::wstring& extension);
