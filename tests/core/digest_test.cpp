// The checksum helper: published SHA-1 and CRC-32 values, the same digest whatever the pieces
// they are fed in, lengths beyond one zlib call, the texts, and files read in pieces.
#include "mirvane/core/digest.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace mirvane {
namespace {

// Creates a Sha1 and feeds it each piece in order through update. A list with no pieces sends no
// update calls at all, so hex() then gives the digest of the empty message.
std::string sha1_of_pieces(const std::vector<std::string_view>& pieces) {
  auto sha1 = Sha1::create();
  EXPECT_TRUE(sha1);
  for (auto p : pieces) sha1->update(p);
  return sha1->hex();
}

// Each case lists pieces whose concatenation is one message. The SHA-1 must equal the published
// digest however the message is split: no pieces, an empty piece in the middle, or a split inside
// the million 'a's.
TEST(Digest, PublishedValuesWhateverThePieces) {
  const std::string million(1'000'000, 'a');
  struct Case {
    std::vector<std::string_view> pieces;
    std::string sha1;
    std::uint32_t crc;
  };
  // A crc of 0 marks a case with no CRC value of its own to check. Such cases are still compared
  // with zlib below.
  const Case cases[] = {
      {{}, "da39a3ee5e6b4b0d3255bfef95601890afd80709", 0},
      {{""}, "da39a3ee5e6b4b0d3255bfef95601890afd80709", 0},
      {{"abc"}, "a9993e364706816aba3e25717850c26c9cd0d89d", 0x352441c2},
      {{"a", "", "bc"}, "a9993e364706816aba3e25717850c26c9cd0d89d", 0x352441c2},
      {{"123456789"}, "f7c3bc1d808e04732adf679965ccc34ca7ae3441", 0xcbf43926},
      {{"1234", "56789"}, "f7c3bc1d808e04732adf679965ccc34ca7ae3441", 0xcbf43926},
      {{std::string_view(million).substr(0, 333'333), std::string_view(million).substr(333'333)},
       "34aa973cd4c4daa4f61eeb2bdbad27316534016f", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sha1_of_pieces(c.pieces), c.sha1);
    // The CRC starts at 0 and is chained piece by piece through crc32_update. The helper must
    // therefore continue from a running value, as zlib's crc32 does.
    std::uint32_t crc = 0;
    for (auto p : c.pieces) crc = crc32_update(crc, p);
    std::string whole;
    for (auto p : c.pieces) whole += p;
    // zlib's one-call CRC of the joined pieces is the reference for every case. That is how the
    // split million-'a' case gets its CRC checked.
    EXPECT_EQ(crc, static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(whole.data()), whole.size())));
    if (c.crc != 0) {
      EXPECT_EQ(crc, c.crc);
    }
  }
}

// 4 GiB and 16 bytes of zeros (an untouched anonymous mapping, so no memory is used) give the
// CRC-32 that zlib's combination of smaller pieces gives: nothing is cut off at 4 GiB.
TEST(Digest, Crc32BeyondFourGibibytes) {
  const std::size_t mib = std::size_t{1} << 20;
  // 4 << 30 is 4294967296, so length is 4294967312. Cut to 32 bits it would be just 16.
  const std::size_t length = (std::size_t{4} << 30) + 16;
  void* zeros = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  // Some systems refuse a 4 GiB mapping; the test is then skipped rather than failed.
  if (zeros == MAP_FAILED) GTEST_SKIP() << "cannot map 4 GiB";
  const std::string one_mib(mib, '\0');
  uLong expected = ::crc32(0, reinterpret_cast<const Bytef*>(one_mib.data()), static_cast<uInt>(mib));
  z_off_t span = static_cast<z_off_t>(mib);
  // Each crc32_combine joins a run with a copy of itself of length span, doubling the length.
  // Twelve doublings take 1 MiB to 4096 MiB, which is 4 GiB.
  for (int i = 0; i < 12; ++i, span *= 2) expected = ::crc32_combine(expected, expected, span);
  // The first 16 of one_mib's zero bytes stand for the 16 bytes past 4 GiB.
  expected = ::crc32_combine(expected, ::crc32(0, reinterpret_cast<const Bytef*>(one_mib.data()), 16), 16);
  // The whole mapping is passed as one view. zlib's crc32 takes a uInt length, so the helper has
  // to split it across several calls to cover it.
  const std::uint32_t got = crc32_update(0, std::string_view(static_cast<const char*>(zeros), length));
  ::munmap(zeros, length);
  EXPECT_EQ(got, static_cast<std::uint32_t>(expected));
}

// crc32_text zero-pads to eight lower-case digits, so 0xABCDEF gives "00abcdef". hex_text writes
// two digits per byte and nothing for a length of 0. lower_hex only changes the case of letters.
TEST(Digest, Texts) {
  EXPECT_EQ(crc32_text(0), "00000000");
  EXPECT_EQ(crc32_text(0xABCDEF), "00abcdef");
  EXPECT_EQ(crc32_text(0xFFFFFFFF), "ffffffff");
  const unsigned char bytes[] = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(hex_text(bytes, 4), "000fa0ff");
  EXPECT_EQ(hex_text(bytes, 0), "");
  EXPECT_EQ(lower_hex("DA39A3EE5e6b4b0d3255BFEF95601890AFD80709"), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(Digest, FileSha1) {
  // The process id in the name keeps two test runs from sharing one directory.
  const auto dir = std::filesystem::temp_directory_path() / ("ostrel-digest-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // Each ofstream is a temporary, so its file is written and closed at the end of its statement,
    // before file_sha1 reads it.
    std::ofstream(dir / "abc", std::ios::binary) << "abc";
    std::ofstream(dir / "big", std::ios::binary) << std::string(1'000'000, 'a');  // several pieces
    std::ofstream(dir / "empty", std::ios::binary);
  }
  struct Case {
    std::string name;
    std::string want;
  };
  const Case cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"big", "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {"empty", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"missing", "No such file or directory (os error 2)"},
      {"", "Is a directory (os error 21)"},
  };
  for (const Case& c : cases) {
    // The empty name stands for the directory itself, which must fail as a directory.
    auto r = file_sha1(c.name.empty() ? dir : dir / c.name);
    // One table covers both outcomes: the digest on success, or the error's display text on
    // failure.
    EXPECT_EQ(r ? *r : r.error().display(), c.want) << c.name;
    if (!r) {
      EXPECT_EQ(r.error().kind(), ErrorKind::IO) << c.name;
    }
  }
  // Only EXPECT checks come before this line, so the directory is removed even when a case fails.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mirvane
