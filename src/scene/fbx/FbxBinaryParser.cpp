#include "scene/fbx/FbxBinaryParser.h"

#include <zlib.h>

#include <cstring>
#include <string>

#include "scene/fbx/FbxError.h"

namespace lumivane::fbx {
namespace {

constexpr char kMagic[] = "Kaydara FBX Binary  ";
constexpr size_t kMagicLength = sizeof(kMagic) - 1;
constexpr unsigned char kMagicEnd[] = {0x00, 0x1A, 0x00};
constexpr size_t kHeaderSize = 27;
constexpr int kMaxDepth = 128;
// A guard against a forged array length asking for far more memory than any model needs.
constexpr uint64_t kMaxArrayBytes = uint64_t{1} << 31;
// zlib's deflate never compresses better than about 1032 to 1.
constexpr uint64_t kMaxInflateRatio = 1032;

class BinaryReader {
 public:
  BinaryReader(const unsigned char* data, size_t size, uint32_t version)
      : data_(data), size_(size), wideOffsets_(version >= 7500) {}

  FbxElement parseTopLevel() {
    FbxElement root;
    position_ = kHeaderSize;
    while (true) {
      FbxElement record;
      if (!readRecord(record, size_, 0)) break;
      root.children.push_back(std::move(record));
    }
    return root;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw FbxError(what + " at byte " + std::to_string(position_));
  }

  void require(uint64_t count, uint64_t end, const char* what) const {
    if (count > end || position_ > end - count)
      fail(std::string("truncated ") + what + " (needs " + std::to_string(count) +
           " bytes, record ends at " + std::to_string(end) + ")");
  }

  template <typename T>
  T read(uint64_t end, const char* what) {
    require(sizeof(T), end, what);
    T value;
    std::memcpy(&value, data_ + position_, sizeof(T));
    position_ += sizeof(T);
    return value;
  }

  uint64_t readOffset(uint64_t end, const char* what) {
    return wideOffsets_ ? read<uint64_t>(end, what) : read<uint32_t>(end, what);
  }

  // Reads one record ending no later than limit; false for the null record closing a list.
  bool readRecord(FbxElement& record, uint64_t limit, int depth) {
    if (depth > kMaxDepth) fail("records nested too deeply");
    const size_t start = position_;
    const uint64_t endOffset = readOffset(limit, "record header");
    const uint64_t propertyCount = readOffset(limit, "record header");
    const uint64_t propertyBytes = readOffset(limit, "record header");
    const uint8_t nameLength = read<uint8_t>(limit, "record header");
    if (endOffset == 0 && propertyCount == 0 && propertyBytes == 0 && nameLength == 0) return false;
    if (endOffset > limit || endOffset <= start)
      fail("record end offset " + std::to_string(endOffset) + " outside its parent (which ends at " +
           std::to_string(limit) + ")");
    require(nameLength, endOffset, "record name");
    record.name.assign(reinterpret_cast<const char*>(data_ + position_), nameLength);
    position_ += nameLength;

    require(propertyBytes, endOffset, "property list");
    const uint64_t propertiesEnd = position_ + propertyBytes;
    if (propertyCount > propertyBytes) fail("record '" + record.name + "' claims more properties than bytes");
    record.values.reserve(propertyCount);
    for (uint64_t i = 0; i < propertyCount; ++i) record.values.push_back(readProperty(propertiesEnd));
    if (position_ != propertiesEnd)
      fail("property list of record '" + record.name + "' does not fill its declared size");

    while (position_ < endOffset) {
      FbxElement child;
      if (!readRecord(child, endOffset, depth + 1)) break;
      record.children.push_back(std::move(child));
    }
    if (position_ != endOffset)
      fail("nested records of '" + record.name + "' do not end at the record's end offset");
    return true;
  }

  FbxValue readProperty(uint64_t end) {
    const char type = static_cast<char>(read<uint8_t>(end, "property type"));
    switch (type) {
      case 'Y': return FbxValue(int64_t{read<int16_t>(end, "int16 property")});
      case 'C': return FbxValue(int64_t{read<uint8_t>(end, "bool property") != 0});
      case 'I': return FbxValue(int64_t{read<int32_t>(end, "int32 property")});
      case 'L': return FbxValue(read<int64_t>(end, "int64 property"));
      case 'F': return FbxValue(double{read<float>(end, "float property")});
      case 'D': return FbxValue(read<double>(end, "double property"));
      case 'S': return FbxValue(readString(end));
      case 'R': {
        const std::string bytes = readString(end);
        return FbxValue(FbxRaw(bytes.begin(), bytes.end()));
      }
      case 'f': return FbxValue(readArray<float, double>(end));
      case 'd': return FbxValue(readArray<double, double>(end));
      case 'i': return FbxValue(readArray<int32_t, int64_t>(end));
      case 'l': return FbxValue(readArray<int64_t, int64_t>(end));
      case 'b':
      case 'c': return FbxValue(readArray<uint8_t, int64_t>(end));
      default:
        --position_;
        fail(std::string("unknown property type code ") + std::to_string(static_cast<int>(type)));
    }
  }

  std::string readString(uint64_t end) {
    const uint32_t length = read<uint32_t>(end, "string length");
    require(length, end, "string");
    std::string text(reinterpret_cast<const char*>(data_ + position_), length);
    position_ += length;
    return text;
  }

  template <typename Stored, typename Element>
  std::vector<Element> readArray(uint64_t end) {
    const uint32_t count = read<uint32_t>(end, "array header");
    const uint32_t encoding = read<uint32_t>(end, "array header");
    const uint32_t storedBytes = read<uint32_t>(end, "array header");
    const uint64_t bytes = uint64_t{count} * sizeof(Stored);
    if (bytes > kMaxArrayBytes) fail("array of " + std::to_string(count) + " elements is too large");
    require(storedBytes, end, "array data");
    if (encoding > 1) fail("unknown array encoding " + std::to_string(encoding));
    if (encoding == 0 && storedBytes != bytes)
      fail("array of " + std::to_string(count) + " elements stores " + std::to_string(storedBytes) +
           " bytes instead of " + std::to_string(bytes));
    if (encoding == 1 && bytes > (uint64_t{storedBytes} + 64) * kMaxInflateRatio)
      fail("compressed array of " + std::to_string(storedBytes) + " bytes cannot hold " + std::to_string(count) +
           " elements");
    std::vector<Stored> raw(count);
    if (encoding == 0) {
      if (bytes) std::memcpy(raw.data(), data_ + position_, bytes);
    } else {
      inflateArray(raw.data(), bytes, storedBytes);
    }
    position_ += storedBytes;
    if constexpr (std::is_same_v<Stored, Element>) {
      return raw;
    } else {
      return std::vector<Element>(raw.begin(), raw.end());
    }
  }

  void inflateArray(void* target, uint64_t bytes, uint32_t storedBytes) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) fail("zlib cannot be initialised");
    stream.next_in = const_cast<Bytef*>(data_ + position_);
    stream.avail_in = storedBytes;
    stream.next_out = static_cast<Bytef*>(target);
    stream.avail_out = static_cast<uInt>(bytes);
    const int status = inflate(&stream, Z_FINISH);
    const uint64_t produced = stream.total_out;
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
      if (status == Z_BUF_ERROR && stream.avail_out == 0)
        fail("compressed array holds more than its declared " + std::to_string(bytes) + " bytes");
      fail(std::string("corrupt compressed array (zlib: ") + (stream.msg ? stream.msg : "incomplete data") + ")");
    }
    if (produced != bytes)
      fail("compressed array inflates to " + std::to_string(produced) + " bytes instead of " +
           std::to_string(bytes));
  }

  const unsigned char* data_;
  size_t size_;
  bool wideOffsets_;
  size_t position_ = 0;
};

}  // namespace

bool IsBinaryFbx(const unsigned char* data, size_t size) {
  return size >= kMagicLength && std::memcmp(data, kMagic, kMagicLength) == 0;
}

FbxElement ParseBinaryFbx(const unsigned char* data, size_t size, uint32_t& version) {
  if (!IsBinaryFbx(data, size)) throw FbxError("not a binary FBX file (bad magic)");
  if (size < kHeaderSize) throw FbxError("binary header is truncated");
  // A transfer in text mode rewrites exactly these bytes (NUL, Ctrl-Z, line ends).
  for (size_t i = 0; i < sizeof(kMagicEnd); ++i)
    if (data[kMagicLength + i] != kMagicEnd[i])
      throw FbxError("damaged binary FBX header: byte " + std::to_string(kMagicLength + i) +
                     " after \"" + kMagic + "\" is " + std::to_string(data[kMagicLength + i]) +
                     " instead of " + std::to_string(kMagicEnd[i]) +
                     " (was the file copied in text mode?)");
  std::memcpy(&version, data + 23, sizeof(version));
  return BinaryReader(data, size, version).parseTopLevel();
}

}  // namespace lumivane::fbx
