// The mapping of paths from host data (the data path of CONFIG.SL2, the
// areas' paths) to host paths. Property: the host path lies inside its root
// (the drive's folder, or with no drive holding the current folder, the
// current folder) or the path is refused.
//
// The first byte chooses the current folder: whether drive C: holds it and
// how deep below C:'s folder it is (0 to 2). C: is a scratch folder with
// the folders A\B inside, so paths that climb have somewhere to go.
//
// Each input changes the current folder, and the one the fuzzer started in
// is restored after it. The paths libFuzzer is given (the corpus folders it
// adds inputs to, where it writes a crashing input) are made absolute first,
// so a relative one still names the folder meant.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/dos_path.h"
#include "platform/screen/console.h"

namespace {

struct Scratch {
  std::string root;        // C:'s folder
  std::string folders[3];  // the current folder at depth 0, 1, 2
};

const Scratch& TheScratch() {
  static const Scratch scratch = [] {
    Scratch s;
    char pattern[] = "/tmp/wickfold-path-fuzz-XXXXXX";
    s.root = mkdtemp(pattern);
    s.folders[0] = s.root;
    s.folders[1] = s.root + "/A";
    s.folders[2] = s.root + "/A/B";
    for (int i = 1; i < 3; ++i) mkdir(s.folders[i].c_str(), 0700);
    setenv("WICKFOLD_DRIVE_C", s.root.c_str(), 1);
    return s;
  }();
  return scratch;
}

// Lexical form of an absolute host path: no ".", "..", or empty components.
// nullopt when ".." would climb above "/".
std::optional<std::vector<std::string>> Lexical(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') {
      part += path[i];
      continue;
    }
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  }
  return parts;
}

bool Inside(const std::string& host, const std::string& root) {
  const auto path = Lexical(host);
  const auto top = Lexical(root);
  if (!path || !top || path->size() < top->size()) return false;
  for (std::size_t i = 0; i < top->size(); ++i)
    if ((*path)[i] != (*top)[i]) return false;
  return true;
}

std::string& StartFolder() {
  static std::string folder = std::filesystem::current_path().string();
  return folder;
}

// libFuzzer's flags that name a file or folder it may write while inputs run.
constexpr const char* kPathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=",
                                      "-features_dir=", "-merge_control_file="};

std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  return StartFolder() + "/" + path;
}

// Restores the start folder however the input ends.
struct BackToStart {
  ~BackToStart() {
    if (chdir(StartFolder().c_str()) != 0) __builtin_trap();
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  bool artifact_prefix = false;
  for (int i = 0; i < *argc; ++i) {
    std::string argument = (*argv)[i];
    if (i > 0 && !argument.empty() && argument[0] != '-') argument = Absolute(argument);
    for (const char* flag : kPathFlags) {
      const std::size_t length = std::strlen(flag);
      if (argument.compare(0, length, flag) != 0) continue;
      const std::string value = argument.substr(length);
      argument = flag + Absolute(value);
      if (std::strcmp(flag, "-artifact_prefix=") == 0 && !value.empty())
        artifact_prefix = true;
    }
    arguments.push_back(argument);
  }
  // Crashing inputs are written to the start folder, not the current one.
  if (!artifact_prefix) arguments.push_back("-artifact_prefix=" + StartFolder() + "/");
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(arguments.size());
  *argv = pointers.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1 || size > 512) return 0;
  const Scratch& scratch = TheScratch();
  const BackToStart back_to_start;
  const bool on_drive = (data[0] & 1) != 0;
  const int depth = (data[0] >> 1) % 3;
  const std::string path(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (chdir(scratch.folders[depth].c_str()) != 0) return 0;

  platform::CurrentFolder current;
  if (on_drive) current = platform::CurrentFolder{'C', depth};
  platform::DataPathRefusal why = platform::DataPathRefusal::kNone;
  const std::optional<std::string> confined =
      platform::ConfineDataPath(path, current, &why);
  if (!confined) {
    if (why == platform::DataPathRefusal::kNone) __builtin_trap();
    return 0;
  }
  if (why != platform::DataPathRefusal::kNone) __builtin_trap();
  for (char c : *confined) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) __builtin_trap();
  }
  int error = 0;
  const std::optional<std::string> host = platform::HostPath(*confined, &error);
  platform::ClearWarnings();
  if (!host) return 0;  // refused when opened (an unmapped drive, a missing folder)
  const bool drive_path = confined->size() >= 2 && (*confined)[1] == ':';
  const std::string absolute =
      (*host)[0] == '/' ? *host : scratch.folders[depth] + "/" + *host;
  const std::string& root =
      drive_path || on_drive ? scratch.root : scratch.folders[depth];
  if (!Inside(absolute, root)) __builtin_trap();
  return 0;
}
