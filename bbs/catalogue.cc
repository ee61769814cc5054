#include "bbs/catalogue.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bbs/config.h"
#include "bbs/data_warnings.h"
#include "bbs/record_fields.h"
#include "bbs/run_state.h"
#include "platform/files/dos.h"
#include "platform/files/dos_path.h"
#include "platform/files/text_file.h"
#include "platform/process/exit.h"
#include "platform/screen/console.h"
#include "share/shared_file.h"
#include "support/text.h"

namespace bbs {
namespace {

constexpr std::size_t kNodeBufferSize = 312;

// The fields of a tree node record: the links to the left and right subtrees
// (record numbers, 0 for none) and the area's texts.
namespace tree_node {
constexpr std::size_t kLeft = 1;   // signed 32-bit
constexpr std::size_t kRight = 5;  // signed 32-bit
constexpr TextField kName{17, 8};
constexpr TextField kPath{26, 40};
constexpr TextField kDescription{67, 40};
constexpr std::size_t kFieldsEnd = kDescription.End();  // 108
}  // namespace tree_node

// The tree file's root: the record number of the top node, in the 12 bytes
// read from file offset 12.
constexpr int32_t kRootBlockAt = 12;
constexpr std::size_t kRootBlockSize = 12;
constexpr std::size_t kRoot = 0;  // signed 32-bit

struct TreeNodeRecord {
  int32_t left = 0;
  int32_t right = 0;
  std::string name;
  std::string areaPath;
  std::string description;
};

// The tree file, closed however LoadAreaCatalogue ends (a failed read stops
// the run from inside ReadRecord).
class OpenTree {
 public:
  explicit OpenTree(share::SharedFile& file) : file_(file) {}
  OpenTree(const OpenTree&) = delete;
  OpenTree& operator=(const OpenTree&) = delete;
  ~OpenTree() {
    try {
      share::CloseShared(file_);
    } catch (...) {
    }
  }

 private:
  share::SharedFile& file_;
};

class TreeReader {
 public:
  explicit TreeReader(share::SharedFile& file)
      : file_(file), buffer_(std::max<std::size_t>(kNodeBufferSize, file.recordSize)) {}

  // Reads node n whole; a record shorter than the fields leaves the rest zero.
  TreeNodeRecord Read(int32_t n) {
    // A record number whose position does not fit a 32-bit file offset lies
    // past the end of any file: the same short read as any other such link.
    const int64_t position =
        int64_t{file_.dataStart} + (int64_t{n} - 1) * file_.recordSize;
    if (position + file_.recordSize > INT32_MAX) {
      share::ReportFileError(file_.file, "READ", platform::kDosDiskRead);
      platform::Halt(2);
    }
    std::fill(buffer_.begin(), buffer_.end(), 0);
    share::ReadRecord(file_, n, buffer_.data());
    namespace tn = tree_node;
    const RecordFields fields(buffer_.data(), buffer_.size());
    if (fields.Cut(tn::kName) || fields.Cut(tn::kPath) || fields.Cut(tn::kDescription))
      cut_ = true;
    return {fields.I32(tn::kLeft), fields.I32(tn::kRight), fields.Text(tn::kName),
            fields.Text(tn::kPath), fields.Text(tn::kDescription)};
  }

  // True when a node read so far had a text longer than its field.
  bool Cut() const { return cut_; }
  const std::string& Path() const { return file_.file.OpenPath(); }

 private:
  share::SharedFile& file_;
  std::vector<uint8_t> buffer_;
  bool cut_ = false;
};

// Catalogue being built, appended through its last record.
struct ListBuilder {
  AreaRecord* first = nullptr;
  AreaRecord* last = nullptr;
  int16_t count = 0;

  void Append(AreaRecord* record) {
    record->next = nullptr;
    if (last) {
      last->next = record;
    } else {
      first = record;
    }
    last = record;
    if (count < INT16_MAX) ++count;  // the count saturates; the list keeps all
  }
};

void FreeList(AreaRecord* record) {
  while (record) {
    AreaRecord* next = record->next;
    delete record;
    record = next;
  }
}

// In-order walk with an explicit stack. Each record number is entered at most
// once, so cycles, self-links and shared subtrees end; a link of 0 or below
// is no subtree. The stack keeps the decoded node, so nothing is re-read.
// A link that is no record number (below 0) or leads back to a node already
// entered is not followed, with a warning.
void Walk(TreeReader& reader, int32_t root, ListBuilder& list) {
  std::unordered_set<int32_t> entered;
  std::vector<TreeNodeRecord> stack;
  bool warned_negative = false, warned_again = false;
  auto follow = [&](int32_t link) {
    if (link == 0) return false;
    if (link < 0) {
      if (!warned_negative)
        WarnDamage(reader.Path(),
                   "a tree link to a record number below 0 is not followed; the areas "
                   "below it are left out");
      warned_negative = true;
      return false;
    }
    if (!entered.insert(link).second) {
      if (!warned_again)
        WarnDamage(reader.Path(),
                   "a tree link back to a node already read is not followed; each area "
                   "is listed once");
      warned_again = true;
      return false;
    }
    return true;
  };
  int32_t next = root;
  for (;;) {
    while (follow(next)) {
      stack.push_back(reader.Read(next));
      next = stack.back().left;
    }
    if (stack.empty()) return;
    TreeNodeRecord node = std::move(stack.back());
    stack.pop_back();
    list.Append(new AreaRecord{node.name, node.areaPath, node.description, nullptr});
    next = node.right;
  }
}

void Replace(ListBuilder& list) {
  FreeAreaCatalogue();
  Catalogue().first = list.first;
  Catalogue().count = list.count;
}

// Upper-cases a to z only and trims spaces (not tabs) from both ends.
std::string AreaListEntry(std::string line) {
  for (char& c : line) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::size_t last = line.find_last_not_of(' ');
  return line.substr(first, last - first + 1);
}

// How the area list file is named in its warnings, found out at the first
// one: a list of many unknown names would otherwise look the file up again
// for each.
class ListFileName {
 public:
  explicit ListFileName(const std::string& file_name) : file_name_(file_name) {}
  const std::string& Shown() {
    if (!shown_) shown_ = platform::PathForMessage(file_name_);
    return *shown_;
  }

 private:
  const std::string& file_name_;
  std::optional<std::string> shown_;
};

// A line holding a line feed means the file has line ends of two kinds: where
// a file has carriage returns a line ends only at one, so the names after
// such a line feed are part of its line.
void WarnUnixLineEnds(ListFileName& file) {
  platform::AddWarningOnce("Warning: the area list file " + file.Shown() +
                           " has line feeds without carriage returns; its lines must "
                           "end with CR LF");
}

// A name in the area list that is no area.
void WarnUnknownArea(ListFileName& file, const std::string& entry) {
  if (entry.find('\n') != std::string::npos) {
    WarnUnixLineEnds(file);
    return;
  }
  platform::AddWarningOnce(
      support::Concat({"Warning: the area list file ", file.Shown(), " names ",
                       platform::OneLine(entry), ", which is no area; it is left out"}));
}

}  // namespace

AreaCatalogue& Catalogue() { return State().catalogue; }

RunState::~RunState() { FreeList(catalogue.first); }

void LoadAreaCatalogue() {
  FreeAreaCatalogue();
  share::SharedFile tree = share::ClosedTemplate();
  const std::string tree_path = DataPath() + "FILEDIR.SL2";
  platform::DataPathRefusal why = platform::DataPathRefusal::kNone;
  const std::optional<std::string> open_path = platform::ConfineDataPath(tree_path, &why);
  if (!open_path) {
    platform::AddWarningOnce(DataPathWarning(tree_path, why));
    return;
  }
  share::AssignShared(tree, tree_path, *open_path);
  // Guarded from before the open: a header too short to read stops the run
  // inside OpenShared with the file already open.
  OpenTree guard(tree);
  if (!share::OpenShared(tree)) {
    platform::AddWarningOnce("Warning: cannot open the area catalogue " +
                             platform::PathForMessage(tree.file.OpenPath()) +
                             "; the list has no areas");
    return;
  }
  uint8_t rootBlock[kRootBlockSize] = {};
  share::ReadBlock(tree.file, rootBlock, kRootBlockAt, sizeof rootBlock);
  const int32_t root = RecordFields(rootBlock, sizeof rootBlock).I32(kRoot);
  // A record size of 0, a negative data start or one past the end of the
  // file: the file holds no nodes. Otherwise a root or link to a node the
  // file does not hold whole is the short-read error of the record read.
  const std::string no_areas = "the list has no areas";
  if (!CheckRecordLayout(tree, tree_node::kFieldsEnd, no_areas)) return;
  if (root < 0) {
    WarnDamage(tree.file.OpenPath(), "the tree's root is record " + std::to_string(root) +
                                         ", which is no record number; " + no_areas);
    return;
  }
  if (root == 0) {
    // An empty tree; nodes in the file then are damage (or left over).
    const int32_t nodes = share::RecordCount(tree);
    if (nodes > 0)
      WarnDamage(tree.file.OpenPath(),
                 "the tree's root is 0 (no areas), yet the file holds " +
                     std::to_string(nodes) + " records; " + no_areas);
    return;
  }
  TreeReader reader(tree);
  ListBuilder list;
  try {
    Walk(reader, root, list);
  } catch (...) {
    FreeList(list.first);
    throw;
  }
  if (reader.Cut())
    WarnDamage(reader.Path(),
               "an area's name, path or description is longer than its field; it is cut "
               "to the field");
  Catalogue().first = list.first;
  Catalogue().count = list.count;
}

bool ApplyAreaList(const std::string& file_name, bool* opened) {
  if (opened) *opened = false;
  platform::TextReader reader;
  if (reader.Open(file_name) != 0) return false;
  if (opened) *opened = true;
  // A line names the first area in catalogue order whose name is exactly the
  // line's (upper-cased) text. The catalogue stays as it is while the list is
  // read, so its names can key the index.
  std::unordered_map<std::string_view, const AreaRecord*> first_of;
  for (const AreaRecord* r = Catalogue().first; r; r = r->next)
    first_of.try_emplace(r->name, r);
  ListFileName shown_name(file_name);
  ListBuilder list;
  try {
    while (!reader.AtEnd()) {
      const std::string entry = AreaListEntry(reader.ReadLine());
      if (entry.empty()) continue;
      if (entry[0] == '#') {
        // A comment line swallows whatever a line feed puts after it.
        if (entry.find('\n') != std::string::npos) WarnUnixLineEnds(shown_name);
        continue;
      }
      const auto it = first_of.find(entry);
      if (it == first_of.end()) {
        WarnUnknownArea(shown_name, entry);
        continue;
      }
      const AreaRecord* r = it->second;
      list.Append(new AreaRecord{r->name, r->areaPath, r->description, nullptr});
    }
    reader.Close();
  } catch (...) {
    FreeList(list.first);
    throw;
  }
  if (reader.Cut()) {
    const std::string most = platform::MostTextSize();
    platform::AddWarningOnce(
        "Warning: the area list file " + shown_name.Shown() + " goes on past " + most +
        "; only the areas named in its first " + most + " are listed");
  }
  if (!list.first) return false;
  Replace(list);
  return true;
}

namespace {

AreaRecord* LastExactMatch(const std::string& name) {
  AreaNameIndex& index = State().index;
  const AreaCatalogue& catalogue = State().catalogue;
  if (!index.built || index.first != catalogue.first || index.count != catalogue.count) {
    index.last_of.clear();
    for (AreaRecord* r = catalogue.first; r; r = r->next) index.last_of[r->name] = r;
    index.first = catalogue.first;
    index.count = catalogue.count;
    index.built = true;
  }
  const auto it = index.last_of.find(name);
  return it != index.last_of.end() ? it->second : nullptr;
}

}  // namespace

AreaRecord* FindArea(const std::string& name) {
  // Where a record has the very name, the last such record is the answer.
  if (AreaRecord* exact = LastExactMatch(name)) return exact;
  AreaRecord* candidate = nullptr;
  for (AreaRecord* r = Catalogue().first; r; r = r->next) {
    if (r->name.compare(0, name.size(), name) != 0 || r->name.size() < name.size()) {
      continue;
    }
    if (!candidate || r->name.size() == name.size()) candidate = r;
  }
  if (candidate) return candidate;
  for (AreaRecord* r = Catalogue().first; r; r = r->next) {
    if (r->name.find(name) != std::string::npos) return r;
  }
  return nullptr;
}

void FreeAreaCatalogue() {
  FreeList(Catalogue().first);
  Catalogue().first = nullptr;
  Catalogue().count = 0;
  State().index = AreaNameIndex{};
}

}  // namespace bbs
