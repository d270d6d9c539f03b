#include "DeflatePiece.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <random>
#include <string>

namespace {

using pxcodec::DeflatedPiece;

// Runs of repeated text between stretches of noise, so that pieces end in blocks of every kind.
std::vector<uint8_t> MixedData(size_t size) {
  std::mt19937 random(7);
  std::vector<uint8_t> data;
  const std::string text = "the quick brown fox jumps over the lazy dog ";
  while (data.size() < size) {
    size_t run = random() % 5000;
    if (random() % 2 == 0)
      for (size_t i = 0; i < run; ++i)
        data.push_back(uint8_t(random()));
    else
      for (size_t i = 0; i < run; ++i)
        data.push_back(uint8_t(text[i % text.size()]));
  }
  data.resize(size);
  return data;
}

std::vector<uint8_t> InflateRaw(const std::vector<uint8_t> &stream, size_t expected) {
  std::vector<uint8_t> out(expected + 1);
  z_stream inflater{};
  inflateInit2(&inflater, -MAX_WBITS);
  inflater.next_in = const_cast<Bytef *>(stream.data());
  inflater.avail_in = static_cast<uInt>(stream.size());
  inflater.next_out = out.data();
  inflater.avail_out = static_cast<uInt>(out.size());
  int result = inflate(&inflater, Z_FINISH);
  out.resize(inflater.total_out);
  bool consumedAll = inflater.avail_in == 0;
  inflateEnd(&inflater);
  EXPECT_EQ(result, Z_STREAM_END);
  EXPECT_TRUE(consumedAll);
  return out;
}

TEST(DeflatePiece, PiecesJoinIntoOneStreamThatInflatesToTheData) {
  const std::vector<uint8_t> data = MixedData(400000);
  pxcodec::DeflateCompressors compressors;
  struct Coder {
    std::string name;
    std::function<DeflatedPiece(std::vector<uint8_t> &, bool)> deflate;
  };
  std::vector<Coder> coders;
  for (int level : {1, 7, 12})
    coders.push_back({"level " + std::to_string(level), [&compressors, level](std::vector<uint8_t> &piece, bool last) {
                        return pxcodec::DeflatePiece(compressors.at(level), piece, last);
                      }});
  coders.push_back({"runs", [](std::vector<uint8_t> &piece, bool last) { return pxcodec::DeflateRuns(piece, last); }});
  for (const Coder &coder : coders)
    for (size_t pieceBytes : {size_t{1}, size_t{999}, size_t{70001}, size_t{400000}}) {
      SCOPED_TRACE(coder.name + ", pieces of " + std::to_string(pieceBytes));
      std::vector<uint8_t> stream;
      uLong adler = adler32(0, nullptr, 0);
      size_t pieces = 0;
      for (size_t at = 0; at < data.size() && pieces < 2000; at += pieceBytes, ++pieces) {
        size_t size = std::min(pieceBytes, data.size() - at);
        std::vector<uint8_t> piece(data.begin() + at, data.begin() + at + size);
        bool last = at + size == data.size() || pieces + 1 == 2000;
        DeflatedPiece deflated = coder.deflate(piece, last);
        stream.insert(stream.end(), deflated.bytes.begin(), deflated.bytes.end());
        adler = adler32_combine(adler, deflated.adler, static_cast<z_off_t>(deflated.length));
      }
      size_t covered = std::min(data.size(), pieces * pieceBytes);
      std::vector<uint8_t> expected(data.begin(), data.begin() + covered);
      EXPECT_EQ(InflateRaw(stream, covered), expected);
      EXPECT_EQ(adler, adler32(adler32(0, nullptr, 0), expected.data(), static_cast<uInt>(expected.size())));
    }
}

} // namespace
