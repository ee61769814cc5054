// The JSON edition: one document (the schema is doc/wickfold-list.schema.json).
// It is written as it goes, one file object at a time, so a large area costs
// no more memory than for the text list; every value is made by the JSON
// library, the document's frame (the open areas and files arrays) is joined
// around them.
#include <nlohmann/json.hpp>

#include "app/edition.h"
#include "app/file_entries.h"
#include "app/list_file.h"
#include "support/cp437.h"

namespace app {
namespace {

using Json = nlohmann::ordered_json;

// An object's text without its closing brace, so more members can follow.
std::string OpenObject(const Json& object) {
  std::string text = object.dump();
  text.pop_back();
  return text;
}

Json Totals(int32_t files, int64_t bytes) {
  Json totals = Json::object();
  totals["files"] = files;
  totals["bytes"] = bytes;
  return totals;
}

Json FileObject(const FileEntry& e) {
  Json file = Json::object();
  file["name"] = support::Cp437ToUtf8(e.name);
  file["size"] = e.sizeBytes;
  if (std::optional<int32_t> day = EntryDay(e.year, e.month, e.day))
    file["date"] = IsoDate(*day);
  else
    file["date"] = nullptr;
  file["downloads"] = e.downloads;
  file["flag"] = e.status != 0;
  Json lines = Json::array({support::Cp437ToUtf8(e.description)});
  if (!e.extra1.empty()) lines.push_back(support::Cp437ToUtf8(e.extra1));
  if (!e.extra2.empty()) lines.push_back(support::Cp437ToUtf8(e.extra2));
  file["description"] = std::move(lines);
  return file;
}

class JsonEdition final : public ListEncoder {
 public:
  void Head(const HeadPart& part) override {
    const EditionHead& head = part.head;
    Json document = Json::object();
    document["system"] = support::Cp437ToUtf8(head.systemName);
    document["date"] = IsoDate(head.today);
    if (head.newSince)
      document["newSince"] = IsoDate(*head.newSince);
    else
      document["newSince"] = nullptr;
    Json order = Json::object();
    order["key"] = SortKeyName(head.sortType);
    order["reverse"] = head.reverseSort;
    document["order"] = std::move(order);
    out_ = OpenObject(document) + ",\"areas\":[";
    Flush();
  }

  void AreaHeading(const AreaHeadingPart& part) override {
    Json area = Json::object();
    area["name"] = support::Cp437ToUtf8(part.name);
    area["description"] = support::Cp437ToUtf8(part.description);
    area["totals"] = Totals(part.files, part.bytes);
    out_ += areas_ == 0 ? "\n" : ",\n";
    ++areas_;
    out_ += OpenObject(area) + ",\"files\":[";
    first_ = true;
  }

  void Entry(const EntryPart& part) override {
    if (!first_) out_ += ',';
    first_ = false;
    out_ += FileObject(part.Fields()).dump();
    if (out_.size() >= kChunk) Flush();
  }

  void AreaTotals(const AreaTotalsPart&) override {
    out_ += "]}";
    Flush();
  }

  // The operator's header and footer are the text list's, not the data's.
  void Footer(const OperatorText&) override {}

  void GrandTotals(const GrandTotalsPart& part) override {
    out_ += "\n],\"totals\":" + Totals(part.files, part.bytes).dump() + "}\n";
  }

  void Closing(const ClosingPart&) override { Flush(); }

 private:
  static constexpr std::size_t kChunk = 64 * 1024;

  void Flush() {
    Out().Write(out_);
    out_.clear();
  }

  std::string out_;
  int areas_ = 0;
  bool first_ = true;  // no file of the area written yet
};

}  // namespace

std::unique_ptr<ListEncoder> MakeJsonEdition() { return std::make_unique<JsonEdition>(); }

}  // namespace app
