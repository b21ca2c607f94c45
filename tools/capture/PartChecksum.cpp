/*
 * Seals a part file with a CRC-32 of its bytes and later tests that seal. Appending reads the file
 * through Crc and writes what Seal builds; checking splits the file into body and seal, computes
 * the CRC of the body again and compares. Seal is used on both sides, so writer and checker cannot
 * drift apart in format. The seal must be the last thing written to the file.
 */
#include "capture/PartChecksum.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

extern "C" {
#include <libavutil/crc.h>
}

namespace lumivane {
namespace {

constexpr char kMark[] = "lumivane part crc32 ";
constexpr size_t kMarkSize = sizeof kMark - 1;
constexpr size_t kDigits = 8;
constexpr unsigned char kVoidId = 0xEC;
// 2 + 20 + 8 = 30 bytes.
constexpr size_t kSealSize = 2 + kMarkSize + kDigits;  // the element's ID and size bytes first

// The CRC of the file's first `size` bytes.
bool Crc(std::ifstream& in, uint64_t size, uint32_t& crc) {
  const AVCRC* table = av_crc_get_table(AV_CRC_32_IEEE_LE);
  std::vector<uint8_t> buffer(1 << 20);
  // Starts from all ones and is not inverted at the end, so the value differs from what common
  // CRC-32 tools print; writer and checker share this.
  crc = UINT32_MAX;
  while (size > 0) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(size, buffer.size()));
    if (!in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(count))) return false;
    crc = av_crc(table, crc, buffer.data(), count);
    size -= count;
  }
  return true;
}

std::string Seal(uint32_t crc) {
  char digits[kDigits + 1];
  std::snprintf(digits, sizeof digits, "%08x", crc);
  std::string seal;
  seal += static_cast<char>(kVoidId);
  // The payload is 20 + 8 = 28 bytes, so this byte is 0x9C.
  seal += static_cast<char>(0x80 | (kMarkSize + kDigits));  // EBML's one-byte size
  return seal + kMark + digits;
}

}  // namespace

bool AppendPartChecksum(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  uint32_t crc = 0;
  if (!in || !Crc(in, std::filesystem::file_size(path), crc)) {
    error = path.string() + ": cannot be read back for its checksum";
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << Seal(crc);
  // Flushing brings out a failed write while it can still be reported.
  if (!out.flush()) {
    error = path.string() + ": cannot be written (its checksum)";
    return false;
  }
  return true;
}

bool CheckPartChecksum(const std::filesystem::path& path, std::string& error) {
  std::error_code failure;
  const uint64_t size = std::filesystem::file_size(path, failure);
  std::ifstream in(path, std::ios::binary);
  uint32_t crc = 0;
  std::string seal(kSealSize, '\0');
  // The order matters: the size is tested before the subtraction, which would wrap for a shorter
  // file, and Crc leaves the stream just where the seal begins.
  if (failure || !in || size < kSealSize || !Crc(in, size - kSealSize, crc) || !in.read(seal.data(), kSealSize)) {
    error = path.string() + ": is cut or damaged: it cannot be read whole";
    return false;
  }
  // Compares the first 22 bytes, before the digits, so the zero CRC plays no part; this tells a
  // missing seal from a wrong one.
  if (seal.compare(0, 2 + kMarkSize, Seal(0), 0, 2 + kMarkSize) != 0) {
    error = path.string() + ": is cut or damaged: it does not end with the checksum of a whole part";
    return false;
  }
  if (seal != Seal(crc)) {
    error = path.string() + ": is cut or damaged: its bytes do not match their checksum";
    return false;
  }
  return true;
}

}  // namespace lumivane
