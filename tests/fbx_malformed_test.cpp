// Damaged FBX files: truncated, with forged counts and offsets, with corrupt compressed
// arrays. Each must fail as an import with a message, never crash or hang.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fbx/FbxTestCorpus.h"

namespace lumivane {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Where the records of a binary file start and where their compressed arrays lie, read
// independently of the reader so the test does not trust what it tests.
struct RecordMap {
  std::vector<size_t> recordStarts;
  std::vector<size_t> propertyCountFields;
  std::vector<size_t> endOffsetFields;
  std::vector<std::pair<size_t, size_t>> compressedArrays;  // data offset, length
};

class RecordWalker {
 public:
  explicit RecordWalker(const Bytes& bytes) : bytes_(bytes) {
    uint32_t version;
    std::memcpy(&version, &bytes_[23], 4);
    wide_ = version >= 7500;
  }

  RecordMap walk() {
    RecordMap map;
    size_t position = 27;
    while (walkRecord(position, map)) {
    }
    return map;
  }

 private:
  uint64_t offsetAt(size_t position) const {
    uint64_t value = 0;
    std::memcpy(&value, &bytes_[position], wide_ ? 8 : 4);
    return value;
  }

  bool walkRecord(size_t& position, RecordMap& map) {
    const size_t width = wide_ ? 8 : 4;
    const uint64_t end = offsetAt(position);
    if (end == 0) {
      position += 3 * width + 1;
      return false;
    }
    map.recordStarts.push_back(position);
    map.endOffsetFields.push_back(position);
    map.propertyCountFields.push_back(position + width);
    const uint64_t count = offsetAt(position + width);
    size_t cursor = position + 3 * width;
    cursor += 1 + bytes_[cursor];
    for (uint64_t i = 0; i < count; ++i) cursor = skipProperty(cursor, map);
    while (cursor < end)
      if (!walkRecord(cursor, map)) break;
    position = end;
    return true;
  }

  size_t skipProperty(size_t cursor, RecordMap& map) const {
    const char type = static_cast<char>(bytes_[cursor++]);
    uint32_t length = 0;
    switch (type) {
      case 'Y': return cursor + 2;
      case 'C': return cursor + 1;
      case 'I': case 'F': return cursor + 4;
      case 'L': case 'D': return cursor + 8;
      case 'S': case 'R':
        std::memcpy(&length, &bytes_[cursor], 4);
        return cursor + 4 + length;
      default: {
        uint32_t encoding = 0;
        std::memcpy(&encoding, &bytes_[cursor + 4], 4);
        std::memcpy(&length, &bytes_[cursor + 8], 4);
        if (encoding == 1) map.compressedArrays.push_back({cursor + 12, length});
        return cursor + 12 + length;
      }
    }
  }

  const Bytes& bytes_;
  bool wide_ = false;
};

void ExpectCleanFailure(const Bytes& bytes, const std::string& what) {
  const fbx::FbxImportResult result = fbx::ImportFbxBytes(bytes.data(), bytes.size(), "damaged.fbx");
  EXPECT_FALSE(result.ok()) << what;
  EXPECT_NE(result.message.find("damaged.fbx"), std::string::npos) << what << ": " << result.message;
  ASSERT_NE(result.scene, nullptr);
  EXPECT_TRUE(result.scene->nodes().empty()) << what;
}

std::string Sample(const char* name) { return std::string(test::kAssimpFbxFolder) + "/" + name; }

class BinarySample : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    bytes_ = ReadBytes(Sample(GetParam()));
    if (bytes_.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
    map_ = RecordWalker(bytes_).walk();
  }
  Bytes bytes_;
  RecordMap map_;
};

TEST_P(BinarySample, IntactFileLoads) {
  EXPECT_TRUE(fbx::ImportFbxBytes(bytes_.data(), bytes_.size(), GetParam()).ok());
}

TEST_P(BinarySample, TruncatedAtEveryRecordBoundaryFails) {
  ASSERT_GT(map_.recordStarts.size(), 10u);
  for (size_t start : map_.recordStarts)
    for (size_t cut : {start, start + 1, start + 13}) {
      if (cut >= bytes_.size()) continue;
      ExpectCleanFailure(Bytes(bytes_.begin(), bytes_.begin() + cut), "cut at " + std::to_string(cut));
    }
}

TEST_P(BinarySample, ForgedPropertyCountsFail) {
  for (size_t field : map_.propertyCountFields) {
    for (uint32_t forged : {0xFFFFFFFFu, 0x7FFFFFFFu}) {
      Bytes damaged = bytes_;
      std::memcpy(&damaged[field], &forged, 4);
      ExpectCleanFailure(damaged, "property count forged at " + std::to_string(field));
    }
  }
}

TEST_P(BinarySample, ForgedEndOffsetsFail) {
  for (size_t field : map_.endOffsetFields) {
    for (uint32_t forged : {0xFFFFFFF0u, static_cast<uint32_t>(field), static_cast<uint32_t>(field + 5)}) {
      Bytes damaged = bytes_;
      std::memcpy(&damaged[field], &forged, 4);
      ExpectCleanFailure(damaged, "end offset forged at " + std::to_string(field));
    }
  }
}

TEST_P(BinarySample, CorruptCompressedArraysFail) {
  if (map_.compressedArrays.empty()) GTEST_SKIP() << "no compressed arrays in this sample";
  for (const auto& [offset, length] : map_.compressedArrays) {
    Bytes damaged = bytes_;
    for (size_t i = 2; i < length; ++i) damaged[offset + i] ^= 0x5A;
    ExpectCleanFailure(damaged, "compressed array at " + std::to_string(offset) + " scrambled");
  }
}

INSTANTIATE_TEST_SUITE_P(Fbx, BinarySample,
                         ::testing::Values("box.fbx", "boxWithCompressedCTypeArray.FBX", "phong_cube.fbx"));

// A binary file copied in text mode has its header's NUL and Ctrl-Z bytes rewritten; it is
// still a binary file, with a damaged header, not ASCII text that fails to parse.
TEST(BinaryDamage, TextModeDamagedHeaderIsNamed) {
  const std::string intact = std::string("Kaydara FBX Binary  ") + std::string("\0\x1A\0", 3) +
                             std::string("\xE8\x1C\0\0", 4) + std::string(13, '\0');  // 7400, no records
  const struct {
    size_t offset;
    char replacement;
  } cases[] = {{20, ' '}, {21, '\r'}, {22, ' '}};
  for (const auto& c : cases) {
    std::string damaged = intact;
    damaged[c.offset] = c.replacement;
    const Bytes bytes(damaged.begin(), damaged.end());
    const std::string what = "byte " + std::to_string(c.offset);
    ExpectCleanFailure(bytes, what);
    const std::string message = fbx::ImportFbxBytes(bytes.data(), bytes.size(), "damaged.fbx").message;
    EXPECT_NE(message.find("damaged binary FBX header: byte " + std::to_string(c.offset)), std::string::npos)
        << what << ": " << message;
  }

  const Bytes sample = ReadBytes(Sample("transparentTest.fbx"));  // every NUL became a blank
  if (sample.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
  const std::string message = fbx::ImportFbxBytes(sample.data(), sample.size(), "damaged.fbx").message;
  EXPECT_NE(message.find("damaged binary FBX header: byte 20"), std::string::npos) << message;
}

TEST(AsciiDamage, TruncatedTextFails) {
  const Bytes bytes = ReadBytes(Sample("cubes_with_names.fbx"));
  if (bytes.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
  // Cutting anywhere inside the objects leaves a brace open or an array short (a cut between
  // two top-level elements leaves a shorter but valid file).
  const std::string text(bytes.begin(), bytes.end());
  const size_t objects = text.find("\nObjects:"), connections = text.find("\nConnections:");
  ASSERT_NE(objects, std::string::npos);
  ASSERT_NE(connections, std::string::npos);
  for (size_t cut = objects + 12; cut < connections; cut += 997)
    ExpectCleanFailure(Bytes(bytes.begin(), bytes.begin() + cut), "cut at " + std::to_string(cut));
}

TEST(AsciiDamage, MalformedTextFails) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"array shorter than declared", "Objects: {\n Geometry: 1, \"Geometry::g\", \"Mesh\" {\n"
                                      "  Vertices: *6 {\n a: 1,2,3\n }\n }\n}\n"},
      {"unterminated string", "FBXHeaderExtension: {\n Creator: \"never closed\n}\n"},
      {"missing closing brace", "Objects: {\n Model: 1, \"Model::m\", \"Mesh\" {\n"},
      {"corner beyond the vertices", "Objects: {\n Geometry: 1, \"Geometry::g\", \"Mesh\" {\n"
                                     "  Vertices: *3 {\n a: 0,0,0\n }\n"
                                     "  PolygonVertexIndex: *3 {\n a: 0,1,-3\n }\n }\n}\n"},
      {"normal index out of range", "Objects: {\n Geometry: 1, \"Geometry::g\", \"Mesh\" {\n"
                                    "  Vertices: *9 {\n a: 0,0,0,1,0,0,0,1,0\n }\n"
                                    "  PolygonVertexIndex: *3 {\n a: 0,1,-3\n }\n"
                                    "  LayerElementNormal: 0 {\n MappingInformationType: \"ByPolygonVertex\"\n"
                                    "   ReferenceInformationType: \"IndexToDirect\"\n"
                                    "   Normals: *3 {\n a: 0,0,1\n }\n NormalsIndex: *3 {\n a: 0,0,7\n }\n }\n }\n}\n"},
      {"bad number", "GlobalSettings: {\n Version: 1x00\n}\n"},
      {"duplicate object id", "Objects: {\n Model: 5, \"Model::a\", \"Null\" {\n }\n"
                              " Model: 5, \"Model::b\", \"Null\" {\n }\n}\n"},
  };
  for (const auto& [what, text] : cases) ExpectCleanFailure(Bytes(text.begin(), text.end()), what);
}

// Bytes of the file quoted in a message are made printable: one message stays one line.
TEST(AsciiDamage, RawBytesInTheMessageAreEscaped) {
  const std::string text = "GlobalSettings: {\n Version: 1\x01\n\xfe\x1b[2J\n}\n";
  const fbx::FbxImportResult result =
      fbx::ImportFbxBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size(), "damaged.fbx");
  ASSERT_FALSE(result.ok());
  for (const char c : result.message)
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << "byte " << int(static_cast<unsigned char>(c)) << " in "
                                                          << result.message;
  EXPECT_NE(result.message.find("\\x"), std::string::npos) << result.message;
}

TEST(AsciiDamage, AbsurdlyDeepNodeTreeFails) {
  std::string text = "Objects:  {\n";
  std::string links = "Connections:  {\n";
  for (int i = 1; i <= 5000; ++i) {
    text += " Model: " + std::to_string(i) + ", \"Model::n\", \"Null\" {\n }\n";
    links += " C: \"OO\"," + std::to_string(i) + "," + std::to_string(i - 1) + "\n";
  }
  text += "}\n" + links + "}\n";
  ExpectCleanFailure(Bytes(text.begin(), text.end()), "5000 nested nodes");
}

TEST(AsciiDamage, LongParentCycleLoadsOpened) {
  std::string text = "Objects:  {\n";
  std::string links = "Connections:  {\n";
  for (int i = 1; i <= 500; ++i) {
    text += " Model: " + std::to_string(i) + ", \"Model::n\", \"Null\" {\n }\n";
    links += " C: \"OO\"," + std::to_string(i) + "," + std::to_string(i % 500 + 1) + "\n";
  }
  text += "}\n" + links + "}\n";
  const fbx::FbxImportResult result = fbx::ImportFbxBytes(reinterpret_cast<const unsigned char*>(text.data()),
                                                          text.size(), "cycle.fbx");
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(result.scene->root().children.size(), 1u);
}

TEST(Importer, UnreadablePathsFailWithTheirName) {
  const std::string folder = testing::TempDir() + "folder.fbx";
  std::filesystem::create_directories(folder);
  for (const std::string& path : {std::string("/nonexistent/model.fbx"), folder}) {
    const fbx::FbxImportResult result = fbx::ImportFbxFile(path);
    EXPECT_FALSE(result.ok()) << path;
    EXPECT_NE(result.message.find(path), std::string::npos) << result.message;
  }
}

}  // namespace
}  // namespace lumivane
