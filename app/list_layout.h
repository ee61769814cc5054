// The text of the file list: head, one block per area, tail.
#ifndef WICKFOLD_APP_LIST_LAYOUT_H_
#define WICKFOLD_APP_LIST_LAYOUT_H_

#include <cstdint>
#include <string>

namespace app {

class FileEntryList;

inline constexpr const char* kCreditLine1 = "Wickfold lists every file area of a Searchlight BBS";
inline constexpr const char* kCreditLine2 = "Get the whole list offline: new files, old favourites";

// Creates the file list (written to a temporary file beside ListFile, which
// replaces ListFile when WriteListTail closes it; removed if the run ends any
// other way). Errors are fatal (3, 5, 101, ...).
void CreateListFile(const std::string& list_file);
void WriteListHead(const std::string& header_file);
void WriteAreaBlock(const std::string& description, FileEntryList& entries,
                    int32_t area_files, int64_t area_bytes);
void WriteListTail(const std::string& footer_file, int32_t grand_files,
                   int64_t grand_bytes);
void CopyTextFile(const std::string& name);
std::string BoxText(const std::string& text);
std::string ColumnHeading();

}  // namespace app

#endif  // WICKFOLD_APP_LIST_LAYOUT_H_
