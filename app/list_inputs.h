// The files a run reads, and the check that the list replaces none of them:
// a list named like the BBS's catalogue, an area's directory or the settings
// file would otherwise destroy what the next run needs.
#ifndef WICKFOLD_APP_LIST_INPUTS_H_
#define WICKFOLD_APP_LIST_INPUTS_H_

#include <string>
#include <vector>

namespace app {

struct ListInput {
  std::string what;  // "the area catalogue", "the file directory of area UPLOADS"
  std::string path;  // the DOS (or host) path the run opens it by
};

// Every file the run reads or may read: the host configuration, the settings
// file, the DOSBox configuration, the area catalogue and the directory of
// every area in it, the area list, header and footer files. Called with the
// whole catalogue loaded, before the area list narrows it.
std::vector<ListInput> RunInputs();

// The first of inputs that is the very file (the same device and file number,
// whatever its name) a list written to list_file would replace; nullptr for
// none. A list_file that names no existing file replaces nothing.
const ListInput* InputTheListWouldReplace(const std::string& list_file,
                                          const std::vector<ListInput>& inputs);

// Stops the run with kListIsInputExit, naming both, when the list would
// replace one of inputs; nothing is created or written then.
void CheckListIsNoInput(const std::string& list_file,
                        const std::vector<ListInput>& inputs);

}  // namespace app

#endif  // WICKFOLD_APP_LIST_INPUTS_H_
