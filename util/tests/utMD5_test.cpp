/*
 * Checks the utMD5 digests as upper-case hex text, from known input and digest pairs through
 * piecewise hashing to a float grid. The later tests compute their expected digest with
 * HashBuffer, so they lean on the first one having pinned that method to fixed values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "util/utFloatGrid.h"
#include "util/utMD5.h"

TEST(utMD5, Rfc1321TestSuite)
{
    struct Case {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    // One object serves all the cases, so HashBuffer has to start from a fresh state on each call;
    // leftovers from "a" would spoil "abc".
    utMD5 md5;
    for (const Case& c : cases)
        EXPECT_STREQ(md5.HashBuffer(c.input, std::strlen(c.input)), c.digest) << c.input;
}

TEST(utMD5, PiecewiseUpdatesMatchOneBuffer)
{
    // Pieces that straddle the 64-byte blocks and the 56-byte padding boundary.
    std::string text(1000, '\0');
    // Varying bytes make a piece that is hashed twice, dropped or swapped show up in the digest.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(i * 7 + 3);
    utMD5 whole;
    std::string expected = whole.HashBuffer(text.data(), text.size());
    for (size_t piece : {1u, 55u, 56u, 63u, 64u, 65u}) {
        utMD5 md5;
        // The last piece is shorter: with 55 bytes, 18 pieces cover 990 and min() leaves 10.
        for (size_t at = 0; at < text.size(); at += piece)
            md5.Update(text.data() + at, std::min(piece, text.size() - at));
        EXPECT_EQ(md5.GetHexDigest(), expected) << piece;
    }
}

TEST(utMD5, MeshModelHashesTheFloatBitsRowByRow)
{
    utFloatGrid grid;
    ASSERT_TRUE(grid.Allocate(3, 2));
    const float values[6] = {0.0f, 1.0f, -2.5f, 3.25f, 1e-3f, 100.0f};
    std::memcpy(grid.GetValues(), values, sizeof values);
    utMD5 md5;
    std::string fromBytes = utMD5().HashBuffer(values, sizeof values);  // little-endian machine
    EXPECT_EQ(md5.HashMeshModel(grid), fromBytes);

    // A grid that was never allocated hashes as empty input, giving the same digest as "" in the
    // first test.
    utFloatGrid empty;
    EXPECT_STREQ(md5.HashMeshModel(empty), "D41D8CD98F00B204E9800998ECF8427E");
}
