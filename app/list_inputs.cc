/*
 * Stops a run whose list would replace a file that the run itself reads. RunInputs pairs each
 * input's path with a phrase for messages, taking the settings and the area catalogue as they
 * stand at the call. CheckListIsNoInput has InputTheListWouldReplace compare file identities, so
 * two spellings of one file still match, and halts on a match.
 */
#include "app/list_inputs.h"

#include <optional>

#include "app/dosbox_conf.h"
#include "app/options.h"
#include "app/settings.h"
#include "bbs/catalogue.h"
#include "bbs/config.h"
#include "platform/files/dos.h"
#include "platform/files/dos_path.h"
#include "platform/process/exit.h"
#include "platform/screen/console.h"

namespace app {
namespace {

// A path from host data as the run opens it, from the current folder
// `here`; nullopt when it is refused.
std::optional<std::string> Confined(const std::string& path,
                                    const platform::CurrentFolder& here) {
  // The reason for a refusal is dropped: callers see only nullopt and leave that input out.
  platform::DataPathRefusal why = platform::DataPathRefusal::kNone;
  return platform::ConfineDataPath(path, here, &why);
}

}  // namespace

std::vector<ListInput> RunInputs() {
  std::vector<ListInput> inputs;
  inputs.push_back({"the host configuration", bbs::HomeDirectory() + "CONFIG.SL2"});
  inputs.push_back({"the settings file", SettingsFileName()});
  const std::string conf = DosboxConfFile();
  if (!conf.empty()) inputs.push_back({"the DOSBox configuration", conf});
  // Where the current folder lies is asked once for all the paths, not once
  // for each of a thousand areas.
  const platform::CurrentFolder here = platform::TheDos().WhereIsCurrentFolder();
  if (std::optional<std::string> tree = Confined(bbs::DataPath() + "FILEDIR.SL2", here))
    inputs.push_back({"the area catalogue", *tree});
  for (const bbs::AreaRecord* area = bbs::Catalogue().first; area != nullptr;
       area = area->next) {
    // No separator is added, so areaPath must end in one: "C:\SL\FILES\" and "UPLOADS" give
    // "C:\SL\FILES\UPLOADS.SL2".
    if (std::optional<std::string> path =
            Confined(area->areaPath + area->name + ".SL2", here))
      inputs.push_back(
          {"the file directory of area " + platform::OneLine(area->name), *path});
  }
  const Settings& settings = TheSettings();
  if (!settings.AreaListFile.empty())
    inputs.push_back({"the area list file", settings.AreaListFile});
  if (!settings.HeaderFile.empty())
    inputs.push_back({"the header file", settings.HeaderFile});
  if (!settings.FooterFile.empty())
    inputs.push_back({"the footer file", settings.FooterFile});
  return inputs;
}

// The result points into `inputs`, so it holds only while that vector lives unchanged.
const ListInput* InputTheListWouldReplace(const std::string& list_file,
                                          const std::vector<ListInput>& inputs) {
  platform::Dos& dos = platform::TheDos();
  const std::optional<platform::FileIdentity> list = dos.Identify(list_file, false);
  // This return must come before the loop: two empty optionals compare equal, so a list without an
  // identity would match the first input without one.
  if (!list) return nullptr;
  // The first match wins, so the order of `inputs` decides which one the message names.
  for (const ListInput& input : inputs)
    if (dos.Identify(input.path, true) == list) return &input;
  return nullptr;
}

// ListFile calls this before it creates anything, which keeps the message's "nothing was written"
// true. With no inputs it returns at once.
void CheckListIsNoInput(const std::string& list_file,
                        const std::vector<ListInput>& inputs) {
  const ListInput* input = InputTheListWouldReplace(list_file, inputs);
  if (input == nullptr) return;
  platform::ConsoleWriteLastLine("The list " + platform::PathForMessage(list_file) +
                                 " is " + input->what + " " +
                                 platform::PathForMessage(input->path) +
                                 ", which the run reads; nothing was written");
  platform::Halt(kListIsInputExit);
}

}  // namespace app
