// The forward DCT of one 8 x 8 block, exactly as the JPEG standard defines it (not scaled), in
// floating point so that the quantiser sees the coefficients before any rounding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace pxcodec {

using JpegBlock = std::array<float, DCTSIZE2>; // rows top to bottom, natural (not zigzag) order

// The natural position of each coefficient in the zigzag order the standard codes them in.
inline constexpr std::array<int, DCTSIZE2> kZigzagToNatural = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Samples less 128 in, coefficients out, both in natural order.
JpegBlock ForwardDct(const JpegBlock &samples);

} // namespace pxcodec
