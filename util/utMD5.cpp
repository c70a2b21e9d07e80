/*
 * Computes MD5 digests piece by piece: Update takes bytes in portions of any size, Transform folds
 * each whole 64-byte block into m_state, and the rest waits in m_buffer. m_bitCount serves both as
 * the message length for the padding and, in its low bits, as the fill level of m_buffer. Final
 * uses the state up, so Init must run before another digest; HashBuffer and HashMeshModel call it
 * themselves.
 */
#include "util/utMD5.h"

#include <cstring>

#include "util/utFloatGrid.h"

namespace {
constexpr uint32_t K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                       5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                       4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                       6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// n must lie in 1 to 31, since a shift by 32 is undefined; the entries of S run from 4 to 23.
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
}  // namespace

void utMD5::Init()
{
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    m_bitCount = 0;
    std::memset(m_buffer, 0, sizeof m_buffer);
    m_text[0] = '\0';
}

void utMD5::Transform(const uint8_t block[64])
{
    uint32_t x[16];
    // Words are built by shifts, so the result does not depend on the machine's byte order: bytes
    // 01 02 03 04 give 0x04030201.
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 |
               uint32_t(block[i * 4 + 2]) << 16 | uint32_t(block[i * 4 + 3]) << 24;
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) { f = (b & c) | (~b & d); g = i; }
        else if (i < 32) { f = (d & b) | (~d & c); g = (5 * i + 1) % 16; }
        else if (i < 48) { f = b ^ c ^ d; g = (3 * i + 5) % 16; }
        else { f = c ^ (b | ~d); g = (7 * i) % 16; }
        // The four registers change roles at each step. d is saved first because the next line
        // overwrites it, and a is replaced last because the sum still needs it.
        uint32_t t = d;
        d = c;
        c = b;
        b = b + Rotl(a + f + K[i] + x[g], S[i]);
        a = t;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void utMD5::Update(const void* data, size_t count)
{
    auto p = static_cast<const uint8_t*>(data);
    // The fill level has to be taken before the count moves on: after 70 bytes the count is 560
    // bits, and 70 & 63 leaves 6 bytes waiting.
    size_t used = static_cast<size_t>((m_bitCount >> 3) & 63);
    m_bitCount += static_cast<uint64_t>(count) << 3;
    if (used) {
        size_t take = std::min(count, 64 - used);
        std::memcpy(m_buffer + used, p, take);
        p += take;
        count -= take;
        if (used + take < 64)
            return;
        Transform(m_buffer);
    }
    for (; count >= 64; p += 64, count -= 64)
        Transform(p);
    // The buffer is empty at this point and fewer than 64 bytes are left, so the remainder goes to
    // its start.
    std::memcpy(m_buffer, p, count);
}

void utMD5::Final(uint8_t digest[16])
{
    uint8_t length[8];
    // The length is saved before the padding goes in, because Update counts the padding bytes too.
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<uint8_t>(m_bitCount >> (8 * i));
    static const uint8_t pad[64] = {0x80};
    size_t used = static_cast<size_t>((m_bitCount >> 3) & 63);
    // Pads until 8 bytes are free in the last block, with at least one byte of padding. With 3
    // bytes waiting it adds 53; with 60 waiting the length no longer fits, so it adds 60 and ends
    // at byte 56 of the next block.
    Update(pad, used < 56 ? 56 - used : 120 - used);
    Update(length, 8);
    for (int i = 0; i < 16; ++i)
        digest[i] = static_cast<uint8_t>(m_state[i / 4] >> (8 * (i % 4)));
}

const char* utMD5::GetHexDigest()
{
    static const char hex[] = "0123456789ABCDEF";
    uint8_t digest[16];
    Final(digest);
    for (int i = 0; i < 16; ++i) {
        m_text[i * 2] = hex[digest[i] >> 4];
        m_text[i * 2 + 1] = hex[digest[i] & 0x0F];
    }
    m_text[32] = '\0';
    return m_text;
}

const char* utMD5::HashBuffer(const void* data, size_t count)
{
    Init();
    Update(data, count);
    return GetHexDigest();
}

const char* utMD5::HashMeshModel(const utFloatGrid& model)
{
    Init();
    if (const float* values = model.GetValues()) {
        const size_t width = static_cast<size_t>(model.GetWidth());
        uint8_t row[4 * 256];
        for (int y = 0; y < model.GetHeight(); ++y) {
            const float* v = values + static_cast<size_t>(y) * width;
            // Little-endian bit patterns, whatever the machine's order.
            for (size_t x = 0; x < width;) {
                // Wide rows go through the fixed buffer in portions, 600 values as 256, 256 and
                // 88. Neither the portions nor the row ends leave a mark in the digest, so it
                // depends on the sequence of values alone and not on the grid's width and height.
                size_t n = std::min<size_t>(256, width - x);
                for (size_t k = 0; k < n; ++k) {
                    uint32_t bits;
                    std::memcpy(&bits, &v[x + k], 4);
                    for (int b = 0; b < 4; ++b)
                        row[k * 4 + b] = static_cast<uint8_t>(bits >> (8 * b));
                }
                Update(row, n * 4);
                x += n;
            }
        }
    }
    return GetHexDigest();
}
