#include "app/run.h"

#include "app/archive.h"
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
#include "host/catalogue.h"
#include "host/config.h"
#include "host/directory.h"
#include "platform/bulk_memory.h"
#include "platform/child_process.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/dos_path.h"
#include "platform/exit.h"
#include "platform/host_output.h"
#include "platform/screen.h"
#include "platform/terminal_display.h"
#include "share/shared_file.h"
#include "share/wait.h"
#include "support/dates.h"

namespace app {
namespace {

RunTotals g_totals;
int32_t g_areas_listed = 0;
bool g_list_written = false;
// Why a run stopped before it began, as the DOSBox configuration it was given
// cannot be read (written on standard error after the warnings).
std::string g_stopped_because;

// A run that could not open the host configuration made no list.
constexpr int kHostConfigErrorExit = 1;

// File counts wrap like the 32-bit counters they are, without undefined
// behaviour (no real directory comes near it).
int32_t PlusOne(int32_t count) {
  return static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);
}

}  // namespace

RunTotals& Totals() { return g_totals; }

int64_t FileBytes(int32_t size_blocks) { return static_cast<int64_t>(size_blocks) * 128; }

void CountLiveFile(int32_t size_blocks) {
  const int64_t bytes = FileBytes(size_blocks);
  g_totals.GrandFiles = PlusOne(g_totals.GrandFiles);
  g_totals.AreaFiles = PlusOne(g_totals.AreaFiles);
  g_totals.GrandBytes += bytes;
  g_totals.AreaBytes += bytes;
}

void StartUp() {
  platform::TheConsole();
  platform::TheScreen();
  // The sortable list module needs no preparation; the list starts with an
  // empty entry list.
  StartFileEntries();
  share::StartWaits();
  share::StartSharedFiles();
  host::StartHostConfig();
  host::StartDirectorySlot();
  support::CreateDateNames();
  platform::ClearConfiguredDrives();
  g_totals = RunTotals{};
  g_areas_listed = 0;
  g_list_written = false;
  g_stopped_because.clear();
}

void RunList() {
  // Drives mounted by a DOSBox configuration, before any file is looked for
  // (and before the screen, so that a configuration that cannot be read
  // stops the run before anything is shown or written).
  g_stopped_because = LoadDosboxDrives();
  if (!g_stopped_because.empty()) platform::Halt(kUsageExit);
  ClearScreen();
  if (!host::OpenHostFiles()) {
    platform::ConsoleWriteLine("Error opening CONFIG.SL2");
    platform::Halt(kHostConfigErrorExit);
  }
  ReadSettings();
  const Settings& settings = TheSettings();
  host::LoadAreaCatalogue();
  // Before the area list narrows the catalogue: an area left out of the list
  // still has a directory the list must not replace.
  const std::vector<ListInput> inputs = RunInputs();
  if (!settings.AreaListFile.empty()) {
    const bool opened = CheckOperatorFile(OperatorFile::kAreaList, settings.AreaListFile);
    if (!host::ApplyAreaList(settings.AreaListFile) && opened)
      WarnNoAreaListed(settings.AreaListFile);
  }
  const Options& options = TheOptions();
  // Without an archive step the screen says so.
  Settings shown = settings;
  if (options.noArchive) shown.ArchiveCommand.clear();
  DrawStatusScreen(host::SystemName(), shown);
  g_totals.GrandFiles = 0;
  g_totals.GrandBytes = 0;
  EditionHead head;
  head.systemName = host::SystemName();
  head.headerFile = settings.HeaderFile;
  head.today = platform::TodayJulian();
  if (options.newDays) head.newSince = head.today - *options.newDays;
  head.sortType = SortOrderLetter(settings.SortType);
  head.reverseSort = settings.ReverseSort;
  SetListedSince(head.newSince);
  const std::unique_ptr<ListEncoder> encoder = MakeEditionEncoder(options.format);
  ListFile list(platform::TheDos(),
                options.output.empty() ? settings.ListFile : options.output, inputs);
  ListProducer edition(list, *encoder);
  CheckOperatorFile(OperatorFile::kHeader, settings.HeaderFile);
  edition.Head(head);
  for (host::AreaRecord* area = host::Catalogue().first; area != nullptr;
       area = area->next) {
    platform::CheckBreak();
    // Every area starts with a new, empty entry list (no sort state carried over).
    NewEntryList();
    g_totals.AreaFiles = 0;
    g_totals.AreaBytes = 0;
    if (host::OpenAreaDirectory(area->name)) {
      ShowAreaName(area->name);
      if (const int32_t no_line = CollectArea())
        WarnNoMemoryForLines(area->name, no_line, g_totals.AreaFiles);
    }
    host::CloseAreaDirectory();
    ShowAreaCollected(g_totals.AreaFiles);
    // A list of new files leaves out the areas that have none.
    if (!head.newSince || g_totals.AreaFiles != 0) {
      ++g_areas_listed;
      EntryList().Sort();
      edition.Area(area->name, area->description, EntryList(), g_totals.AreaFiles,
                   g_totals.AreaBytes);
    }
    NewEntryList();  // releases the area's entries before the next area is read
  }
  ShowAreaCollected(-1);  // the footer may be slow to open
  CheckOperatorFile(OperatorFile::kFooter, settings.FooterFile);
  edition.Tail(settings.FooterFile, g_totals.GrandFiles, g_totals.GrandBytes);
  g_list_written = true;
  ClearScreen();
  platform::LeaveScreen();
  // Warnings come after the last screen step, before the archiver's output.
  platform::FlushWarnings();
  if (!options.noArchive) RunArchiver();
  host::CloseHostFiles();
  // A break that came after the last check and before the archiver started
  // still ends the run with 255; one while the archiver runs is its own.
  platform::CheckBreak();
  // The run ends here with exit code 0.
}

namespace {

int ProgramBody(const std::vector<std::string>& arguments) {
  const CommandLineParts parts = ParseOptions(arguments);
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
  SetOptions(parts.options);
  std::vector<std::string> files;
  if (parts.settingsFile) files.push_back(*parts.settingsFile);
  files.insert(files.end(), parts.extra.begin(), parts.extra.end());
  SetCommandLine(files);
  for (const std::string& extra : parts.extra)
    platform::AddWarning(ExtraArgumentWarning(extra, SettingsFileName()));
  // The signal settings found at start are what the archiver's child gets.
  platform::RecordStartSignals();
  platform::InstallBreakHandler();
  platform::IgnoreFileSizeSignal();
  platform::InstallTerminationHandler();
  const int64_t started = platform::MonotonicMilliseconds();
  int code = platform::RunWithExitSteps([] {
    StartUp();
    RunList();
  });
  // Warnings wait until the screen is finished with, so none lands inside it.
  platform::LeaveScreen();
  // With --strict a warning that came after the list was put in place (the
  // archiver's) still fails the run; other failures keep their own code.
  const bool late_warning =
      TheOptions().strict && code == 0 && platform::WarningCount() != 0;
  platform::FlushWarnings();
  if (code == kUsageExit && !g_stopped_because.empty())
    platform::WriteStandardStream(platform::StandardStream::kError,
                                  g_stopped_because + "\n");
  if (late_warning || code == kStrictExit) {
    const char* text =
        late_warning ? "wickfold: --strict: a warning came after the list was written\n"
        : ListWithheld()
            ? "wickfold: --strict: the new list was not put in place\n"
            : "wickfold: --strict: the list went to a device as it was made\n";
    platform::WriteStandardStream(platform::StandardStream::kError, text);
    code = kStrictExit;
  }
  if (code == 0 && g_list_written)
    ShowClosingLine(
        {TheOptions().output.empty() ? TheSettings().ListFile : TheOptions().output,
         g_totals.GrandFiles, g_totals.GrandBytes, g_areas_listed,
         platform::MonotonicMilliseconds() - started});
  return code;
}

}  // namespace

// No exception leaves the program: what fails before or after the run (an
// allocation while the screen is left) ends it with its report and code too.
int ProgramMain(const std::vector<std::string>& arguments) {
  support::SetLargeChunkSource(&platform::BulkChunks());
  return platform::RunGuarded([&] { return ProgramBody(arguments); });
}

}  // namespace app
