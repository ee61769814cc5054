// Writes the host BBS's binary files for tests, demos, benchmarks and fuzz
// seeds: CONFIG.SL2, FILEDIR.SL2 (a tree of any shape, damaged links
// included) and area file directories with any records.
//
// Every byte the program does not interpret (header words, gaps, the unused
// tail of a string field, the rest of a record) is filled with non-zero junk,
// so that nothing can come to depend on it being zero.
//
// The *Bytes functions return the file's bytes, so a test can damage them
// (patch a length byte, cut the file short) before WriteBytes; the Write*
// functions build and write in one step. Host paths are written with plain
// std::ofstream; missing folders are created.
#ifndef WICKFOLD_BBS_TESTING_FIXTURE_WRITER_H_
#define WICKFOLD_BBS_TESTING_FIXTURE_WRITER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bbs::testing {

using Bytes = std::vector<uint8_t>;

// Sizes and offsets of the host files, for tests that patch bytes.
inline constexpr int kConfigBytes = 6858;
inline constexpr int kConfigNodeCount = 59;
inline constexpr int kConfigVersion = 61;
inline constexpr int kConfigDataPath = 155;
inline constexpr int kConfigWaitMode = 816;
inline constexpr uint16_t kTreeRecordSize = 312;  // default tree record size
inline constexpr int32_t kTreeDataStart = 24;     // default first node offset
inline constexpr int kTreeRoot = 12;
inline constexpr int kNodeLeft = 1;
inline constexpr int kNodeRight = 5;
inline constexpr int kNodeName = 17;
inline constexpr int kNodePath = 26;
inline constexpr int kNodeDescription = 67;
inline constexpr uint16_t kFileRecordBytes = 256;    // default file record size
inline constexpr int32_t kDirectoryDataStart = 268;  // right after the header block
inline constexpr int kDirectoryDescription = 29;

// The non-zero junk byte used at file offset `position`.
uint8_t Junk(std::size_t position);

// --- CONFIG.SL2 -----------------------------------------------------------
struct FixtureConfig {
  std::string systemName = "Wickfold Test BBS";  // capacity 56
  int16_t nodeCount = 1;
  int16_t version = 200;
  std::string dataPath = "";  // stored as given (capacity 45): include the backslash
  uint8_t waitMode = 0;
  std::size_t size = kConfigBytes;  // a wrong size makes a damaged file
};

Bytes ConfigBytes(const FixtureConfig& config);
void WriteConfig(const std::string& path, const FixtureConfig& config);
void WriteConfig(const std::string& path, const std::string& systemName,
                 int16_t nodeCount, int16_t version, const std::string& dataPath,
                 uint8_t waitMode);

// --- FILEDIR.SL2 ----------------------------------------------------------
// One tree node; links are record numbers counted from 1, 0 for none, and may
// be anything (cycles, self-links, negative, past the end).
struct TreeNode {
  std::string name = "";         // capacity 8
  std::string areaPath = "";     // capacity 40
  std::string description = "";  // capacity 40
  int32_t left = 0;
  int32_t right = 0;
};

// nodes[k] becomes record k + 1. Fields are cut to what the record size holds.
Bytes TreeBytes(const std::vector<TreeNode>& nodes, int32_t root,
                uint16_t recordSize = kTreeRecordSize,
                int32_t dataStart = kTreeDataStart);
void WriteTree(const std::string& path, const std::vector<TreeNode>& nodes, int32_t root,
               uint16_t recordSize = kTreeRecordSize, int32_t dataStart = kTreeDataStart);

// A balanced search tree over the nodes' names (byte order). Sets the links
// of *nodes (their order in the file is kept) and returns the root (0 when
// there are none).
int32_t LinkBalancedTree(std::vector<TreeNode>* nodes);

// --- Area file directories ------------------------------------------------
struct FixtureFile {
  std::string name = "";         // capacity 12
  std::string description = "";  // capacity 40
  std::string extra1 = "";       // capacity 60
  std::string extra2 = "";       // capacity 60
  int32_t sizeBlocks = 0;        // 128-byte blocks
  uint8_t year = 93;             // stored as given
  uint8_t month = 1;
  uint8_t day = 1;
  int32_t downloads = 0;
  uint8_t status = 0;  // non-zero: marked
  bool deleted = false;
};

// One file record of recordSize bytes (fields past the size are left out).
Bytes FileRecordBytes(const FixtureFile& file, uint16_t recordSize = kFileRecordBytes);
Bytes DirectoryBytes(const std::string& headerDescription,
                     const std::vector<FixtureFile>& records,
                     uint16_t recordSize = kFileRecordBytes,
                     int32_t dataStart = kDirectoryDataStart);
void WriteDirectory(const std::string& path, const std::string& headerDescription,
                    const std::vector<FixtureFile>& records,
                    uint16_t recordSize = kFileRecordBytes,
                    int32_t dataStart = kDirectoryDataStart);

// --- A whole BBS ----------------------------------------------------------
struct FixtureArea {
  std::string name = "";               // the area's key
  std::string path = "";               // stored DOS path of its directory, with backslash
  std::string description = "";        // in FILEDIR.SL2
  std::string headerDescription = "";  // in the directory header
  std::vector<FixtureFile> records = {};
  bool writeDirectory = true;  // false: the directory file is missing
};

struct FixtureBbs {
  FixtureConfig config;                 // config.dataPath names FILEDIR.SL2's folder
  std::vector<FixtureArea> areas = {};  // any order; the tree is balanced by name
};

// Maps a stored DOS path to a host path under root: a drive ("C:") and a
// leading backslash are dropped, backslashes become slashes.
std::string HostPathUnder(const std::string& root, const std::string& dosPath);

// Writes root/CONFIG.SL2, FILEDIR.SL2 in the folder of config.dataPath and
// every area's directory (name + ".SL2" in its path), all placed by
// HostPathUnder(root, ...). Run the program with root as its current folder
// (relative stored paths) or with the drive mapped to root.
void WriteBbs(const std::string& root, const FixtureBbs& bbs);

// The smallest whole BBS for a run of the program: data path C:\SL\DATA\,
// one area UPLOADS in C:\SL\FILES\ ("Uploads", header "New uploads")
// holding `files` records of A.ZIP, 8 blocks each, on a board of `nodes`.
FixtureBbs OneAreaBbs(int16_t nodes = 1, int files = 1);

void WriteBytes(const std::string& path, const Bytes& bytes);

}  // namespace bbs::testing

#endif  // WICKFOLD_BBS_TESTING_FIXTURE_WRITER_H_
