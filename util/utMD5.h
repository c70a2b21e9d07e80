// MD5 digests (RFC 1321) of a buffer or of a height grid, as upper-case hexadecimal text. The
// language bundle's integrity test and the component model data compare these texts.
#pragma once
#include <cstddef>
#include <cstdint>

class utFloatGrid;

class utMD5 {
public:
    utMD5() { Init(); }

    void Init();
    void Update(const void* data, size_t count);
    void Final(uint8_t digest[16]);

    // Ends the digest and answers 32 upper-case hex digits, valid while this object lives and
    // until its next digest.
    const char* GetHexDigest();
    // A new digest over the bytes.
    const char* HashBuffer(const void* data, size_t count);
    // A new digest over the grid's values row by row, each float's bit pattern little-endian;
    // a grid without values gives the digest of no bytes.
    const char* HashMeshModel(const utFloatGrid& model);

private:
    void Transform(const uint8_t block[64]);

    uint32_t m_state[4];
    uint64_t m_bitCount;
    uint8_t m_buffer[64];
    char m_text[40];
};
