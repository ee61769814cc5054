// The text of the file list: head, one block per area, tail.
#ifndef WICKFOLD_APP_LIST_LAYOUT_H_
#define WICKFOLD_APP_LIST_LAYOUT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/list_inputs.h"

namespace app {

class FileEntryList;

inline constexpr const char* kCreditLine1 =
    "Wickfold lists every file area of a Searchlight BBS";
inline constexpr const char* kCreditLine2 =
    "Wickfold: every file on the board in one list, to read offline";

// Creates the file list. It is written to a new file in the same folder
// which replaces ListFile only when WriteListTail closes it; if the run ends
// any other way the new file is removed and a previous list stays whole. On
// the host the new file is made so that no link or planted file can stand
// in for it (HostDos::CreateNewFile). Errors are fatal with the DOS code (3,
// 5, 101, ...).
// A list that would replace one of `inputs` stops the run first
// (CheckListIsNoInput).
void CreateListFile(const std::string& list_file,
                    const std::vector<ListInput>& inputs = {});
// The temporary name used while the list is written, off the host.
std::string TemporaryListName(const std::string& list_file);

// A non-empty `extra_line` is written under the date line (a list of new
// files says there which days it covers).
void WriteListHead(const std::string& header_file, const std::string& extra_line = "");
void WriteAreaBlock(const std::string& description, FileEntryList& entries,
                    int32_t area_files, int64_t area_bytes);
// Writes the tail, closes the list and puts it in place under ListFile.
void WriteListTail(const std::string& footer_file, int32_t grand_files,
                   int64_t grand_bytes);
// For the list's other editions: writes bytes to the open list as they are
// (with the edition's own line ends), and closes the list and puts it in place
// as WriteListTail does.
void WriteListBytes(std::string_view bytes);
void FinishListFile();
// Copies a header or footer file line by line, then writes an empty line.
// A file that cannot be opened is skipped (only the empty line is written).
void CopyTextFile(const std::string& name);
// "Compiled using Wickfold Ver. ..." (not centred).
std::string CompiledWithLine();
std::string BoxText(const std::string& text);
std::string ColumnHeading();

// Start-up: forgets any list left open (tests).
void StartListLayout();

}  // namespace app

#endif  // WICKFOLD_APP_LIST_LAYOUT_H_
