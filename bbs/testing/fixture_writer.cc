#include "bbs/testing/fixture_writer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace bbs::testing {
namespace {

// A buffer of junk the size of the file, written over by the fields.
Bytes JunkBytes(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = Junk(i);
  return bytes;
}

void PutByte(Bytes& b, std::size_t at, uint8_t value) {
  if (at < b.size()) b[at] = value;
}

void PutU16(Bytes& b, std::size_t at, uint16_t value) {
  PutByte(b, at, static_cast<uint8_t>(value & 0xFF));
  PutByte(b, at + 1, static_cast<uint8_t>(value >> 8));
}

void PutI32(Bytes& b, std::size_t at, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (int k = 0; k < 4; ++k) PutByte(b, at + k, static_cast<uint8_t>(u >> (8 * k)));
}

// A length-prefixed string of the given capacity; the unused tail of the
// field keeps its junk. Bytes that fall outside the buffer are left out.
void PutString(Bytes& b, std::size_t at, std::size_t capacity, const std::string& text) {
  const std::size_t length = std::min(text.size(), capacity);
  PutByte(b, at, static_cast<uint8_t>(length));
  for (std::size_t k = 0; k < length; ++k) {
    PutByte(b, at + 1 + k, static_cast<uint8_t>(text[k]));
  }
}

// The 12-byte host file header: record size at 2, data start at 4; bytes 0-1
// and 8-11 keep their junk.
void PutHeader(Bytes& b, uint16_t recordSize, int32_t dataStart) {
  PutU16(b, 2, recordSize);
  PutI32(b, 4, dataStart);
}

// Places `record` at `position`, growing the buffer with junk as needed.
void PutRecord(Bytes& b, std::size_t position, const Bytes& record) {
  const std::size_t end = position + record.size();
  if (b.size() < end) {
    const std::size_t old = b.size();
    b.resize(end);
    for (std::size_t i = old; i < end; ++i) b[i] = Junk(i);
  }
  std::copy(record.begin(), record.end(),
            b.begin() + static_cast<std::ptrdiff_t>(position));
}

std::size_t Start(int32_t dataStart) {
  return dataStart < 0 ? 0 : static_cast<std::size_t>(dataStart);
}

}  // namespace

uint8_t Junk(std::size_t position) {
  const auto v = static_cast<uint8_t>((position * 131u + 0x5Du) ^ (position >> 7));
  return v == 0 ? 0xA5 : v;
}

Bytes ConfigBytes(const FixtureConfig& config) {
  Bytes b = JunkBytes(config.size);
  PutString(b, 0, 56, config.systemName);
  PutU16(b, kConfigNodeCount, static_cast<uint16_t>(config.nodeCount));
  PutU16(b, kConfigVersion, static_cast<uint16_t>(config.version));
  PutString(b, kConfigDataPath, 45, config.dataPath);
  PutByte(b, kConfigWaitMode, config.waitMode);
  return b;
}

void WriteConfig(const std::string& path, const FixtureConfig& config) {
  WriteBytes(path, ConfigBytes(config));
}

void WriteConfig(const std::string& path, const std::string& systemName,
                 int16_t nodeCount, int16_t version, const std::string& dataPath,
                 uint8_t waitMode) {
  FixtureConfig config;
  config.systemName = systemName;
  config.nodeCount = nodeCount;
  config.version = version;
  config.dataPath = dataPath;
  config.waitMode = waitMode;
  WriteConfig(path, config);
}

Bytes TreeBytes(const std::vector<TreeNode>& nodes, int32_t root, uint16_t recordSize,
                int32_t dataStart) {
  // The file reaches the data start only when there are records to place
  // there, so a huge data start costs nothing.
  Bytes b = JunkBytes(std::max<std::size_t>(24, nodes.empty() ? 0 : Start(dataStart)));
  PutHeader(b, recordSize, dataStart);
  PutI32(b, kTreeRoot, root);
  std::size_t position = Start(dataStart);
  for (const TreeNode& node : nodes) {
    Bytes record = JunkBytes(recordSize);
    PutI32(record, kNodeLeft, node.left);
    PutI32(record, kNodeRight, node.right);
    PutString(record, kNodeName, 8, node.name);
    PutString(record, kNodePath, 40, node.areaPath);
    PutString(record, kNodeDescription, 40, node.description);
    PutRecord(b, position, record);
    position += recordSize;
  }
  return b;
}

void WriteTree(const std::string& path, const std::vector<TreeNode>& nodes, int32_t root,
               uint16_t recordSize, int32_t dataStart) {
  WriteBytes(path, TreeBytes(nodes, root, recordSize, dataStart));
}

int32_t LinkBalancedTree(std::vector<TreeNode>* nodes) {
  std::vector<int32_t> order(nodes->size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int32_t>(k + 1);
  std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return (*nodes)[a - 1].name < (*nodes)[b - 1].name;
  });
  // Links the middle of order[lo, hi) as the subtree's root.
  std::function<int32_t(std::size_t, std::size_t)> link = [&](std::size_t lo,
                                                              std::size_t hi) {
    if (lo >= hi) return int32_t{0};
    const std::size_t mid = lo + (hi - lo) / 2;
    TreeNode& node = (*nodes)[order[mid] - 1];
    node.left = link(lo, mid);
    node.right = link(mid + 1, hi);
    return order[mid];
  };
  return link(0, order.size());
}

Bytes FileRecordBytes(const FixtureFile& file, uint16_t recordSize) {
  Bytes r = JunkBytes(recordSize);
  // Any junk in the deleted marker other than 255 means live.
  PutByte(r, 0, file.deleted ? 255 : (Junk(0) == 255 ? 1 : Junk(0)));
  PutString(r, 17, 12, file.name);
  PutString(r, 30, 40, file.description);
  PutString(r, 71, 60, file.extra1);
  PutString(r, 132, 60, file.extra2);
  PutI32(r, 194, file.sizeBlocks);
  PutByte(r, 204, file.year);
  PutByte(r, 205, file.month);
  PutByte(r, 206, file.day);
  PutI32(r, 207, file.downloads);
  PutByte(r, 214, file.status);
  return r;
}

Bytes DirectoryBytes(const std::string& headerDescription,
                     const std::vector<FixtureFile>& records, uint16_t recordSize,
                     int32_t dataStart) {
  Bytes b = JunkBytes(std::max<std::size_t>(268, records.empty() ? 0 : Start(dataStart)));
  PutHeader(b, recordSize, dataStart);
  PutString(b, kDirectoryDescription, 40, headerDescription);
  std::size_t position = Start(dataStart);
  for (const FixtureFile& file : records) {
    PutRecord(b, position, FileRecordBytes(file, recordSize));
    position += recordSize;
  }
  if (!records.empty()) b.resize(position);  // no trailing bytes after the last
  return b;
}

void WriteDirectory(const std::string& path, const std::string& headerDescription,
                    const std::vector<FixtureFile>& records, uint16_t recordSize,
                    int32_t dataStart) {
  WriteBytes(path, DirectoryBytes(headerDescription, records, recordSize, dataStart));
}

std::string HostPathUnder(const std::string& root, const std::string& dosPath) {
  std::string rest = dosPath;
  if (rest.size() >= 2 && rest[1] == ':') rest.erase(0, 2);
  while (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) rest.erase(0, 1);
  std::replace(rest.begin(), rest.end(), '\\', '/');
  return root + "/" + rest;
}

void WriteBbs(const std::string& root, const FixtureBbs& bbs) {
  WriteConfig(root + "/CONFIG.SL2", bbs.config);
  std::vector<TreeNode> nodes;
  for (const FixtureArea& area : bbs.areas) {
    nodes.push_back({area.name, area.path, area.description, 0, 0});
  }
  const int32_t treeRoot = LinkBalancedTree(&nodes);
  WriteTree(HostPathUnder(root, bbs.config.dataPath) + "FILEDIR.SL2", nodes, treeRoot);
  for (const FixtureArea& area : bbs.areas) {
    if (!area.writeDirectory) continue;
    WriteDirectory(HostPathUnder(root, area.path) + area.name + ".SL2",
                   area.headerDescription, area.records);
  }
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  const std::filesystem::path target(path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write fixture " + path);
}

FixtureBbs OneAreaBbs(int16_t nodes, int files) {
  FixtureBbs bbs;
  bbs.config.dataPath = "C:\\SL\\DATA\\";
  bbs.config.nodeCount = nodes;
  FixtureArea area;
  area.name = "UPLOADS";
  area.path = "C:\\SL\\FILES\\";
  area.description = "Uploads";
  area.headerDescription = "New uploads";
  FixtureFile file;
  file.name = "A.ZIP";
  file.sizeBlocks = 8;
  area.records.assign(static_cast<std::size_t>(files), file);
  bbs.areas = {area};
  return bbs;
}

}  // namespace bbs::testing
