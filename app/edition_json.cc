// The JSON edition: one document (the schema is doc/wickfold-list.schema.json).
// It is written as it goes, one file object at a time, so a large area costs
// no more memory than for the text list; every value is made by the JSON
// library, the document's frame (the open areas and files arrays) is joined
// around them.
#include <nlohmann/json.hpp>

#include "app/edition.h"
#include "app/file_entries.h"
#include "app/list_layout.h"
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

class JsonEdition : public EditionWriter {
 public:
  void Head(const EditionHead& head) override {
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

  void Area(const std::string& name, const std::string& description,
            FileEntryList& entries, int32_t files, int64_t bytes) override {
    Json area = Json::object();
    area["name"] = support::Cp437ToUtf8(name);
    area["description"] = support::Cp437ToUtf8(description);
    area["totals"] = Totals(files, bytes);
    out_ += areas_ == 0 ? "\n" : ",\n";
    ++areas_;
    out_ += OpenObject(area) + ",\"files\":[";
    bool first = true;
    ForEachEntry(entries, [&](const FileEntry& entry) {
      if (!first) out_ += ',';
      first = false;
      out_ += FileObject(entry).dump();
      if (out_.size() >= kChunk) Flush();
    });
    out_ += "]}";
    Flush();
  }

  void Tail(const std::string&, int32_t grandFiles, int64_t grandBytes) override {
    out_ += "\n],\"totals\":" + Totals(grandFiles, grandBytes).dump() + "}\n";
    Flush();
    FinishListFile();
  }

 private:
  static constexpr std::size_t kChunk = 64 * 1024;

  void Flush() {
    WriteListBytes(out_);
    out_.clear();
  }

  std::string out_;
  int areas_ = 0;
};

}  // namespace

std::unique_ptr<EditionWriter> MakeJsonEdition() {
  return std::make_unique<JsonEdition>();
}

}  // namespace app
