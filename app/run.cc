#include "app/run.h"

#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "app/archive.h"
#include "app/check_report.h"
#include "app/dosbox_conf.h"
#include "app/edition.h"
#include "app/file_entries.h"
#include "app/list_file.h"
#include "app/list_inputs.h"
#include "app/list_layout.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/status_screen.h"
#include "app/version.h"
#include "app/warnings.h"
#include "bbs/catalogue.h"
#include "bbs/config.h"
#include "bbs/directory.h"
#include "platform/files/bulk_memory.h"
#include "platform/files/dos.h"
#include "platform/files/dos_path.h"
#include "platform/files/list_device.h"
#include "platform/process/child_process.h"
#include "platform/process/exit.h"
#include "platform/screen/console.h"
#include "platform/screen/host_output.h"
#include "platform/screen/screen.h"
#include "platform/screen/terminal_display.h"
#include "share/shared_file.h"
#include "share/wait.h"
#include "support/dates.h"

namespace app {
namespace {

// A run that could not open the host configuration made no list.
constexpr int kHostConfigErrorExit = 1;

// File counts wrap like the 32-bit counters they are, without undefined
// behaviour (no real directory comes near it).
int32_t PlusOne(int32_t count) {
  return static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);
}

}  // namespace

RunTotals& Totals() { return TheRun().totals; }

int64_t FileBytes(int32_t size_blocks) { return static_cast<int64_t>(size_blocks) * 128; }

void CountLiveFile(RunTotals& totals, int32_t size_blocks) {
  const int64_t bytes = FileBytes(size_blocks);
  totals.GrandFiles = PlusOne(totals.GrandFiles);
  totals.AreaFiles = PlusOne(totals.AreaFiles);
  totals.GrandBytes += bytes;
  totals.AreaBytes += bytes;
}

void CountLiveFile(int32_t size_blocks) { CountLiveFile(Totals(), size_blocks); }

void Run::SetCommandLine(const Options& options, const std::vector<std::string>& files) {
  state_.options = options;
  app::SetCommandLine(files);
}

void Run::StartUp() {
  platform::TheConsole();
  platform::TheScreen();
  // The sortable list module needs no preparation; the list starts with an
  // empty entry list.
  StartFileEntries();
  share::StartWaits();
  share::StartSharedFiles();
  bbs::StartHostConfig();
  bbs::StartDirectorySlot();
  support::CreateDateNames();
}

void Run::List() {
  RunTotals& totals = state_.totals;
  // Drives mounted by a DOSBox configuration, before any file is looked for
  // (and before the screen, so that a configuration that cannot be read
  // stops the run before anything is shown or written).
  state_.stoppedBecause = LoadDosboxDrives();
  if (!state_.stoppedBecause.empty()) platform::Halt(kUsageExit);
  ClearScreen();
  if (!bbs::OpenHostFiles()) {
    platform::ConsoleWriteLastLine("Error opening CONFIG.SL2");
    platform::Halt(kHostConfigErrorExit);
  }
  state_.settings = ReadSettingsFile(state_.settingsFile);
  const Settings& settings = state_.settings;
  bbs::LoadAreaCatalogue();
  // Before the area list narrows the catalogue: an area left out of the list
  // still has a directory the list must not replace.
  const std::vector<ListInput> inputs = RunInputs();
  const Options& options = state_.options;
  CheckReport report;
  if (!settings.AreaListFile.empty()) {
    std::vector<std::string> catalogue;
    if (options.check)
      for (const bbs::AreaRecord* area = bbs::Catalogue().first; area; area = area->next)
        catalogue.push_back(area->name);
    bool opened = false;
    if (!bbs::ApplyAreaList(settings.AreaListFile, &opened)) {
      if (opened)
        WarnNoAreaListed(settings.AreaListFile);
      else
        WarnCannotOpen(OperatorFile::kAreaList, settings.AreaListFile);
    }
    // For the check: the catalogue's areas the list leaves out, matched by
    // name, each listed area once (of two areas of a name it may keep one).
    if (options.check) {
      std::multiset<std::string> listed;
      for (const bbs::AreaRecord* area = bbs::Catalogue().first; area; area = area->next)
        listed.insert(area->name);
      for (const std::string& name : catalogue) {
        const auto kept = listed.find(name);
        if (kept == listed.end())
          report.leftOut.push_back(name);
        else
          listed.erase(kept);
      }
    }
  }
  // Without an archive step the screen says so.
  Settings shown = settings;
  if (options.noArchive) shown.ArchiveCommand.clear();
  DrawStatusScreen(bbs::SystemName(), shown);
  totals.GrandFiles = 0;
  totals.GrandBytes = 0;
  EditionHead head;
  head.systemName = bbs::SystemName();
  head.headerFile = settings.HeaderFile;
  head.today = platform::TodayJulian();
  if (options.newDays) head.newSince = head.today - *options.newDays;
  head.sortType = SortOrderLetter(settings.SortType);
  head.reverseSort = settings.ReverseSort;
  SetListedSince(head.newSince);
  const std::unique_ptr<ListEncoder> encoder = MakeEditionEncoder(options.format);
  const std::string list_name =
      options.output.empty() ? settings.ListFile : options.output;
  std::unique_ptr<ListFile> list_file;
  if (options.check)
    list_file = std::make_unique<ListFile>(platform::TheDos(),
                                           ListToStandardOutput(options) ? "" : list_name,
                                           inputs, ListFile::WritingNothing{});
  else if (ListToStandardOutput(options))
    list_file =
        std::make_unique<ListFile>(platform::TheDos(), ListFile::ToStandardOutput{});
  else
    list_file = std::make_unique<ListFile>(platform::TheDos(), list_name, inputs);
  ListFile& list = *list_file;
  ListProducer edition(list, *encoder);
  edition.Head(head);
  for (bbs::AreaRecord* area = bbs::Catalogue().first; area != nullptr;
       area = area->next) {
    platform::CheckBreak();
    // Every area starts with a new, empty entry list (no sort state carried over).
    NewEntryList();
    totals.AreaFiles = 0;
    totals.AreaBytes = 0;
    if (bbs::OpenAreaDirectory(area->name)) {
      ShowAreaName(area->name);
      if (const int32_t no_line = CollectArea())
        WarnNoMemoryForLines(area->name, no_line, totals.AreaFiles);
    }
    bbs::CloseAreaDirectory();
    ShowAreaCollected(totals.AreaFiles);
    // A list of new files leaves out the areas that have none.
    if (!head.newSince || totals.AreaFiles != 0) {
      ++state_.areasListed;
      if (options.check)
        report.areas.push_back(
            {area->name, area->description, totals.AreaFiles, totals.AreaBytes});
      EntryList().Sort();
      edition.Area(area->name, area->description, EntryList(), totals.AreaFiles,
                   totals.AreaBytes, area->next == nullptr);
    }
    NewEntryList();  // releases the area's entries before the next area is read
  }
  ShowAreaCollected(-1);  // the footer may be slow to open
  edition.Tail(settings.FooterFile, totals.GrandFiles, totals.GrandBytes);
  state_.listWritten = !options.check;
  ClearScreen();
  platform::LeaveScreen();
  if (options.check) {
    // The warnings are the report's, on standard output; what a --strict run
    // makes of them is its exit code.
    report.settingsFile = state_.settingsFile;
    report.settings = settings;
    report.listFile = ListToStandardOutput(options) ? kStandardOutputName
                      : options.output.empty()
                          ? platform::PathForMessage(settings.ListFile)
                          : platform::OneLine(options.output);
    report.warnings = platform::Warnings();
    platform::ClearWarnings();
    platform::WriteStandardStream(platform::StandardStream::kOutput,
                                  CheckReportText(report));
    bbs::CloseHostFiles();
    if (!report.warnings.empty()) platform::Halt(kStrictExit);
    return;
  }
  // Warnings come after the last screen step, before the archiver's output.
  platform::FlushWarnings();
  // A list on standard output is no file to pack, and the archiver's own
  // output would land in it.
  if (!options.noArchive && !ListToStandardOutput(options)) RunArchiver();
  bbs::CloseHostFiles();
  // A break that came after the last check and before the archiver started
  // still ends the run with 255; one while the archiver runs is its own.
  platform::CheckBreak();
  // The run ends here with exit code 0.
}

namespace {

// The console of a run whose list goes to standard output: its messages go
// to standard error.
class StandardErrorConsole : public platform::Console {
 public:
  void Write(std::string_view text) override {
    platform::WriteStandardStream(platform::StandardStream::kError, text);
  }
};

// A screen that reaches no display.
class NoDisplay : public platform::CellGrid {
 public:
  NoDisplay() : CellGrid(80, 25) {}
  bool Shown() const override { return false; }
};

// For a list on standard output or a check: no status screen, and (for the
// list) the console on standard error (a test's own console stays), while
// it lives.
class ConsoleOffStandardOutput {
 public:
  explicit ConsoleOffStandardOutput(bool console_too) {
    previous_screen_ = platform::SetScreen(&no_screen_);
    if (console_too && &platform::TheConsole() == &platform::StandardOutputConsole())
      previous_console_ = platform::SetConsole(&console_);
  }
  ~ConsoleOffStandardOutput() {
    if (previous_console_) platform::SetConsole(*previous_console_);
    platform::SetScreen(previous_screen_);
  }
  ConsoleOffStandardOutput(const ConsoleOffStandardOutput&) = delete;
  ConsoleOffStandardOutput& operator=(const ConsoleOffStandardOutput&) = delete;

 private:
  StandardErrorConsole console_;
  NoDisplay no_screen_;
  platform::Screen* previous_screen_ = nullptr;
  std::optional<platform::Console*> previous_console_;
};

int ProgramBody(Run& run, const std::vector<std::string>& arguments) {
  CommandLineParts parts = ParseOptions(arguments);
  // The text edition holds the BBS's bytes as they are, control bytes and
  // all: never sent to a terminal.
  if (parts.action == CommandLineParts::Action::kRun &&
      ListToStandardOutput(parts.options) &&
      parts.options.format == EditionFormat::kText && !parts.options.check &&
      platform::StandardOutputIsTerminal()) {
    parts.action = CommandLineParts::Action::kUsageError;
    parts.error =
        "--output=-: standard output is a terminal, and the text edition holds the "
        "BBS's bytes as they are; send it to a pipe or a file, or give --format=utf8";
  }
  std::optional<ConsoleOffStandardOutput> off_standard_output;
  if (parts.action == CommandLineParts::Action::kRun &&
      (ListToStandardOutput(parts.options) || parts.options.check))
    off_standard_output.emplace(ListToStandardOutput(parts.options));
  switch (parts.action) {
    case CommandLineParts::Action::kHelp:
      platform::ConsoleWrite(HelpText());
      return 0;
    case CommandLineParts::Action::kVersion:
      platform::ConsoleWriteLine(std::string("Wickfold ") + kVersionNumber);
      return 0;
    case CommandLineParts::Action::kUsageError: {
      // The error may quote an argument: its bytes are shown, never sent raw.
      const std::string text = "wickfold: " + platform::OneLine(parts.error) + "\n" +
                               kUsageLine + "Try 'wickfold --help' for the options.\n";
      platform::WriteStandardStream(platform::StandardStream::kError, text);
      return kUsageExit;
    }
    case CommandLineParts::Action::kRun:
      break;
  }
  std::vector<std::string> files;
  if (parts.settingsFile) files.push_back(*parts.settingsFile);
  files.insert(files.end(), parts.extra.begin(), parts.extra.end());
  run.SetCommandLine(parts.options, files);
  const RunState& state = run.State();
  for (const std::string& extra : parts.extra)
    platform::AddWarning(ExtraArgumentWarning(extra, state.settingsFile));
  // The signal settings found at start are what the archiver's child gets.
  platform::RecordStartSignals();
  platform::InstallBreakHandler();
  platform::IgnoreFileSizeSignal();
  platform::IgnoreBrokenPipeSignal();
  platform::InstallTerminationHandler();
  const int64_t started = platform::MonotonicMilliseconds();
  int code = platform::RunWithExitSteps([&run] {
    run.StartUp();
    run.List();
  });
  // Warnings wait until the screen is finished with, so none lands inside it.
  platform::LeaveScreen();
  // With --strict a warning that came after the list was put in place (the
  // archiver's) still fails the run; other failures keep their own code.
  const bool late_warning =
      state.options.strict && code == 0 && platform::WarningCount() != 0;
  platform::FlushWarnings();
  if (code == kUsageExit && !state.stoppedBecause.empty())
    platform::WriteStandardStream(platform::StandardStream::kError,
                                  state.stoppedBecause + "\n");
  if (!state.options.check && (late_warning || code == kStrictExit)) {
    const char* text =
        late_warning ? "wickfold: --strict: a warning came after the list was written\n"
        : state.listWithheld
            ? "wickfold: --strict: the new list was not put in place\n"
            : "wickfold: --strict: the list went to a device as it was made\n";
    platform::WriteStandardStream(platform::StandardStream::kError, text);
    code = kStrictExit;
  }
  if (code == 0 && state.listWritten)
    ShowClosingLine({ListToStandardOutput(state.options) ? kStandardOutputName
                     : state.options.output.empty()      ? state.settings.ListFile
                                                         : state.options.output,
                     state.totals.GrandFiles, state.totals.GrandBytes, state.areasListed,
                     platform::MonotonicMilliseconds() - started});
  return code;
}

}  // namespace

// No exception leaves the program: what fails before or after the run (an
// allocation while the screen is left) ends it with its report and code too.
int ProgramMain(const platform::Platform& platform,
                const std::vector<std::string>& arguments) {
  const platform::UsePlatform machine(platform);
  // Made outside the guard: a failure it reports still finds the run's
  // warnings.
  Run run;
  support::SetLargeChunkSource(&platform::BulkChunks());
  return platform::RunGuarded([&] { return ProgramBody(run, arguments); });
}

}  // namespace app
