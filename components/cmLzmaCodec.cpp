/*
 * Wraps the LZMA SDK's one-call encoder and decoder, with fixed packing settings and malloc-based
 * allocation. In both calls the size arguments carry the room or input length in and the amounts
 * used out, so a caller must set them again before each call.
 */
#include "components/cmLzmaCodec.h"

#include <cstdlib>

#include <LzmaDec.h>
#include <LzmaEnc.h>

namespace {
void* Allocate(void*, size_t size) { return size ? std::malloc(size) : nullptr; }
void Release(void*, void* address) { std::free(address); }
ISzAlloc g_alloc = {Allocate, Release};
}  // namespace

int cmLzmaCompress(const uint8_t* source, size_t sourceSize, uint8_t* dest, size_t& destSize,
                   uint8_t properties[5])
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.dictSize = 1u << 20;
    props.lc = 3;
    props.lp = 0;
    props.pb = 2;
    props.fb = 32;
    props.numThreads = 1;
    // The SDK takes pointers to its own SizeT, so the sizes pass through locals and are copied
    // back even on failure.
    SizeT written = destSize, propertySize = 5;
    const SRes result = LzmaEncode(dest, &written, source, sourceSize, &props, properties, &propertySize, 0,
                                   nullptr, &g_alloc, &g_alloc);
    destSize = written;
    // Callers store a fixed 5-byte block, so another length is reported as an error.
    if (result == SZ_OK && propertySize != 5)
        return SZ_ERROR_PARAM;
    return result;
}

int cmLzmaUncompress(const uint8_t* source, size_t& sourceSize, uint8_t* dest, size_t& destSize,
                     const uint8_t* properties, size_t propertySize)
{
    // Rejected before decoding, leaving both sizes as the caller set them.
    if (propertySize != LZMA_PROPS_SIZE)
        return SZ_ERROR_UNSUPPORTED;
    SizeT written = destSize, used = sourceSize;
    ELzmaStatus status;
    const SRes result = LzmaDecode(dest, &written, source, &used, properties, static_cast<unsigned>(propertySize),
                                   LZMA_FINISH_ANY, &status, &g_alloc);
    destSize = written;
    sourceSize = used;
    return result;
}
