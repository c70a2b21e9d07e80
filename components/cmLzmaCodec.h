// One-call LZMA packing of a buffer, over the LZMA SDK compiled single-threaded into a target of
// its own (its headers must not meet xz's). The results are the SDK's codes: 0 success, 1 data
// error, 2 out of memory, 5 bad parameter, 6 input ended, 7 output full, 12 thread error.
#pragma once
#include <cstddef>
#include <cstdint>

// The settings the height fields are packed with: level 5, 1 MiB dictionary, lc 3, lp 0, pb 2, 32
// fast bytes. destSize holds the room in dest and answers the bytes written; the 5-byte property
// block goes to properties. The SDK's second match-finder thread only changes the speed, not the
// bytes, so it runs on one.
int cmLzmaCompress(const uint8_t* source, size_t sourceSize, uint8_t* dest, size_t& destSize,
                   uint8_t properties[5]);

// Unpacks into dest, which holds destSize bytes; destSize answers the bytes written, sourceSize
// the bytes used. A stream that ends before dest is full is not an error here: callers compare.
int cmLzmaUncompress(const uint8_t* source, size_t& sourceSize, uint8_t* dest, size_t& destSize,
                     const uint8_t* properties, size_t propertySize);
