#include "bbs/testing/host_environment.h"

#include "bbs/catalogue.h"
#include "bbs/config.h"
#include "bbs/directory.h"
#include "platform/process/exit.h"
#include "share/shared_file.h"
#include "share/wait.h"

namespace bbs::testing {

HostEnvironment::HostEnvironment() {
  share::StartSharedFiles();
  StartHostConfig();
  FreeAreaCatalogue();
  StartDirectorySlot();
}

HostEnvironment::~HostEnvironment() {
  platform::RunExitSteps();
  CloseHostFiles();
  FreeAreaCatalogue();
}

void HostEnvironment::AddFile(const std::string& dosPath, const Bytes& bytes) {
  dos.AddFile(dosPath, std::string(bytes.begin(), bytes.end()));
}

void HostEnvironment::AddConfig(const FixtureConfig& config, const std::string& home) {
  AddFile(home + "CONFIG.SL2", ConfigBytes(config));
}

void HostEnvironment::AddBbs(const FixtureBbs& bbs) {
  AddConfig(bbs.config);
  std::vector<TreeNode> nodes;
  for (const FixtureArea& area : bbs.areas) {
    nodes.push_back({area.name, area.path, area.description, 0, 0});
  }
  const int32_t root = LinkBalancedTree(&nodes);
  AddFile(bbs.config.dataPath + "FILEDIR.SL2", TreeBytes(nodes, root));
  for (const FixtureArea& area : bbs.areas) {
    if (!area.writeDirectory) continue;
    AddFile(area.path + area.name + ".SL2",
            DirectoryBytes(area.headerDescription, area.records));
  }
}

}  // namespace bbs::testing
