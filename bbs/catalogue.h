// The catalogue of file areas: FILEDIR.SL2's tree walked in key order into a
// singly linked list, narrowed and reordered by the operator's area list.
#ifndef WICKFOLD_BBS_CATALOGUE_H_
#define WICKFOLD_BBS_CATALOGUE_H_

#include <cstdint>
#include <string>

namespace bbs {

struct AreaRecord {
  std::string name;         // capacity 8
  std::string areaPath;     // capacity 60
  std::string description;  // capacity 40
  AreaRecord* next = nullptr;
};

struct AreaCatalogue {
  AreaRecord* first = nullptr;
  int16_t count = 0;
};

AreaCatalogue& Catalogue();

void LoadAreaCatalogue();
// True when a line of the file named an area: the catalogue is then the
// list's. Otherwise (no such file, no line naming an area) it stays as loaded.
// *opened (when given) tells whether the file could be opened: it is opened
// once, so a pipe or a device gives its lines to this read.
bool ApplyAreaList(const std::string& file_name, bool* opened = nullptr);
AreaRecord* FindArea(const std::string& name);
void FreeAreaCatalogue();

}  // namespace bbs

#endif  // WICKFOLD_BBS_CATALOGUE_H_
