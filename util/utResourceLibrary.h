// The integrity test of the language bundle. A genuine bundle carries, right after a fixed
// 64-byte marker, a 64-byte block holding the bundle's MD5 digest as 32 upper-case hexadecimal
// UTF-16 characters. The digest is taken over the whole file with that block replaced by a fixed
// filler, so the block can be written into the file after the digest has been computed. In a
// zip bundle the marker and the block sit in the archive comment, which no entry checksum covers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t utResourceBlockSize = 64;
constexpr uintmax_t utResourceLibraryMaxSize = 20000000;

// The program's marker and filler blocks (32 wide characters each, stored as UTF-16LE).
const uint8_t* utResourceLibraryMarker();
const uint8_t* utResourceLibraryFiller();

// 0 when the file passes; 1 larger than 20,000,000 bytes, 2 missing, 3 out of memory, 4 read
// failure, 5 no marker, 6 the stored digest differs.
int utVerifyResourceLibrary(const std::wstring& path, const uint8_t* marker, const uint8_t* filler);
// The same test over bytes already in memory (codes 0, 5 and 6).
int utVerifyResourceBytes(std::vector<uint8_t> bytes, const uint8_t* marker, const uint8_t* filler);
// The report text of a code; path null gives "** NULL DLL PATH **" in its place.
std::wstring utResourceLibraryErrorText(int code, const wchar_t* path);

// Build time: writes the digest block after the first marker of bytes. With addZipComment and
// no marker in the bytes, the marker and the filler first become the zip's archive comment.
// False (bytes unchanged) when there is no marker or no zip end record.
bool utStampResourceBytes(std::vector<uint8_t>& bytes, bool addZipComment);
// The same on a file, written whole (a temporary file renamed over it). False with a reason.
bool utStampResourceLibrary(const std::wstring& path, bool addZipComment, std::wstring* error = nullptr);
