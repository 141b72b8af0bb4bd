/*
 * Builds the vd4625 command line with CLI11, checks what the parser cannot check, and runs the
 * chosen command against a Session. Every subcommand binds into one Options struct; exactly one
 * subcommand is required, and unmatched words are kept as extras so they can be reported with that
 * command's usage after the parse. Required arguments, the page function's range and the page
 * steps are checked next, and each failure returns the usage status. The frame command goes to
 * live::RunFrame. Every other command goes through Run, which copies the shared options into the
 * read, transfer or page options, starts the session, dispatches by command name and releases the
 * session.
 */
#include "host/app/app.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>

#include "host/cli/page_command.h"
#include "host/cli/params_command.h"
#include "host/cli/read_command.h"
#include "host/cli/transfer_command.h"
#include "host/frame/file_storage.h"
#include "host/frame/page_steps.h"
#include "host/live/frame_command.h"
#include "host/session/exit_status.h"
#include "host/session/session.h"
#include "platform/com/error.h"

namespace dtm::host {
namespace {

// Set as the program's help footer, so it follows the help text.
constexpr const char* kFooter =
    "Exit status:\n"
    "  0  every transaction was answered and accepted\n"
    "  1  any other error (set-up, files, the component refused a step)\n"
    "  2  usage error (unknown command, option or element, wrong value)\n"
    "  3  some values were refused, not answered or left busy by the device, or never sent\n"
    "  4  the device is of another type and the question was answered No\n"
    "\n"
    "Environment:\n"
    "  VD4625_INSTALL   installation folder (holds XMLData/, profiles/); default: built in\n"
    "  VD4625_REGISTRY  registry file; default: $XDG_CONFIG_HOME/vd4625/registry.reg\n";

// One struct bound by the options of every subcommand. Since only one subcommand is parsed, fields
// such as load and html hold what that command was given; Run copies them into read, transfer and
// page before use.
struct Options {
  std::string lang = "en";
  std::string answer = "default";
  bool verbose = false;
  std::string format = "table";
  bool pretty = false;
  ReadOptions read;
  TransferOptions transfer;
  std::optional<std::string> device_profile, save, load;
  // Default of the document command's --function; Run copies it into transfer whatever the
  // command.
  std::int32_t function = 12;
  std::optional<std::string> argument;
  PageOptions page;
  std::vector<std::string> steps;
  std::optional<std::string> html;
  // 0 asks for any free port; the option's range check keeps the value within 0 to 65535.
  int port = 0;
};

void AddLanguage(CLI::App& app, Options& options) {
  // Only de and en pass the check; Run and the frame branch map de to 7 and anything else to 9.
  app.add_option("--lang", options.lang, "language of the texts: de or en (default en)")
      ->check(CLI::IsMember({"de", "en"}));
}

void AddVerbose(CLI::App& app, Options& options) {
  app.add_flag("--verbose", options.verbose, "show the error numbers and sources of failures");
}

void AddCommon(CLI::App& app, Options& options) {
  AddLanguage(app, options);
  // Run maps the three accepted words to ConsoleMessages::Answers, and default is the fallback.
  app.add_option("--answer", options.answer,
                 "how the component's questions are answered: default (the box's default "
                 "button), yes or no")
      ->check(CLI::IsMember({"default", "yes", "no"}));
  AddVerbose(app, options);
}

void AddFormat(CLI::App& app, Options& options) {
  app.add_option("--format", options.format, "table (default) or tsv")
      ->check(CLI::IsMember({"table", "tsv"}));
}

void AddDevice(CLI::App& app, Options& options) {
  app.add_option("--device-profile", options.device_profile,
                 "profile of the simulated device (default: the installed one)");
  // The trace flag lands in the read options; Run copies it into the transfer and page options.
  app.add_flag("--trace", options.read.trace, "every HART request and response, on stderr");
}

void AddPretty(CLI::App& app, Options& options) {
  app.add_flag("--pretty", options.pretty,
               "indent the XML document (the default when stdout is a terminal)");
}

// "vd4625 upload: unknown option --x" for what no option of the command took.
std::optional<std::string> Leftover(const CLI::App& app) {
  // Reports only the first extra the parser kept. For example, ["--x", "y"] gives "unknown option
  // --x", ["y"] gives "unexpected argument y", and no extras give nullopt.
  for (const std::string& arg : app.remaining()) {
    if (arg.starts_with("-")) return "unknown option " + arg;
    return "unexpected argument " + arg;
  }
  return std::nullopt;
}

int Run(const std::string& command, Options& options, Console& console) {
  // The --lang check leaves only de and en, so de gives 7 and en gives 9.
  const std::int32_t language = options.lang == "de" ? 7 : 9;
  const ListFormat format = options.format == "tsv" ? ListFormat::kTsv : ListFormat::kTable;
  // Format and device profile go into both read and transfer, so each command finds them in its
  // own options.
  options.read.format = options.transfer.format = format;
  options.read.device_profile = options.transfer.device_profile = options.device_profile;
  options.transfer.trace = options.read.trace;
  if (options.save) options.transfer.save = *options.save;
  if (options.load) options.transfer.load = *options.load;
  options.transfer.function = options.function;
  options.transfer.argument = options.argument;
  // Indented XML is also chosen whenever stdout is a terminal, even without --pretty.
  options.transfer.pretty = options.pretty || console.out_is_terminal;
  // --html belongs to the document and page commands; transfer takes it only for document, and
  // page gets it further down.
  if (command == "document" && options.html) options.transfer.html = *options.html;
  // Progress is shown only when stderr is a terminal.
  options.transfer.progress = console.err_is_terminal;

  com::MemoryPropertyBag stored;
  // Loading happens before the session is built, because Start takes the stored bag.
  if (options.transfer.load) frame::FileStorage(*options.transfer.load).Load(stored);

  // A page runs on device time of its own: its waits, timers and cycles
  // cost no time at the terminal.
  loop::VirtualClock page_clock;
  // Anchoring the virtual clock at the console's current wall time makes page time begin at the
  // present moment.
  page_clock.SetWallOrigin(console.clock.WallNow());

  SessionSetup setup;
  setup.language = language;
  setup.answers = options.answer == "yes"  ? ConsoleMessages::Answers::kYes
                  : options.answer == "no" ? ConsoleMessages::Answers::kNo
                                           : ConsoleMessages::Answers::kDefault;
  setup.err = &console.err;
  // Only the page command gets the virtual clock; every other command runs on the console's clock.
  setup.clock = command == "page" ? &page_clock : &console.clock;
  setup.on_device = console.on_device;
  Session session(setup);
  // Start gets the stored data only when --load was given; a refused start ends with the error
  // status before any command runs.
  if (!session.Start(options.transfer.load ? &stored : nullptr)) return exit_status::kError;

  int status = exit_status::kOk;
  std::ostream& out = console.out;
  if (command == "info") {
    WriteDocument(session.Dtm().IDtmInformation_GetInformation(), options.transfer.pretty, out);
  } else if (command == "params") {
    WriteParams(session.Context(), format == ListFormat::kTsv ? ParamsFormat::kTsv
                                                              : ParamsFormat::kTable,
                out);
  } else if (command == "read") {
    status = RunRead(session, options.read, out);
  } else if (command == "upload") {
    status = RunUpload(session, options.transfer, out);
  } else if (command == "download") {
    status = RunDownload(session, options.transfer, out);
  } else if (command == "functions") {
    status = RunFunctions(session, options.transfer, out);
  } else if (command == "document") {
    status = RunDocument(session, options.transfer, out);
  } else if (command == "page") {
    options.page.device_profile = options.device_profile;
    options.page.trace = options.read.trace;
    // The page runs offline only when a data set is loaded and no device profile is named. --load
    // together with --device-profile, or neither option, goes online.
    options.page.offline = options.load.has_value() && !options.device_profile.has_value();
    if (options.html) options.page.html = *options.html;
    options.page.browser_clock = &console.clock;
    status = RunPage(session, options.page, out);
  }
  // Output is flushed before the release, so the result is written even if releasing fails.
  out.flush();
  // A failed release turns only an OK status into an error; for example, status 3 from an
  // incomplete upload stays 3.
  if (!session.Release() && status == exit_status::kOk) status = exit_status::kError;
  return status;
}

}  // namespace

int RunVd4625(const std::vector<std::string>& args, Console& console) {
  Options options;
  CLI::App app("Runs the 4625 positioner's DTM as an FDT frame does, against a simulated device.",
               "vd4625");
  app.footer(kFooter);
  // Unknown options and words are kept as extras instead of throwing, so Leftover can report them
  // with the command's usage after the parse.
  app.allow_extras();
  // Exactly one subcommand must be given; without one the parse throws, and that is reported as a
  // usage error.
  app.require_subcommand(1);
  // The top-level options bind to the same fields as each subcommand's, so --lang may come before
  // or after the command name.
  AddCommon(app, options);

  CLI::App* info = app.add_subcommand("info", "the DTM's information document");
  AddPretty(*info, options);
  CLI::App* params = app.add_subcommand("params", "every data element of the model");
  AddFormat(*params, options);
  CLI::App* read = app.add_subcommand("read", "read elements or groups from the device");
  // Required ones are checked after the parse: an unknown option is told first.
  read->add_option("path", options.read.paths, "element or group paths (see 'vd4625 params')");
  AddDevice(*read, options);
  AddFormat(*read, options);
  CLI::App* upload = app.add_subcommand("upload", "upload all parameters from the device and list them");
  AddDevice(*upload, options);
  AddFormat(*upload, options);
  // Kept in options.save; Run copies it to transfer.save only when given.
  upload->add_option("--save", options.save,
                     "write the uploaded data set to this file (only after a complete upload)");
  upload->add_flag("--save-anyway", options.transfer.save_anyway,
                   "with --save: write the file also after an incomplete upload");
  CLI::App* download = app.add_subcommand("download", "download a saved data set to the device");
  // Its requirement is checked after the parse, for the same reason as read's path.
  download->add_option("--load", options.load, "the data set file (required)");
  AddDevice(*download, options);
  AddFormat(*download, options);
  CLI::App* functions = app.add_subcommand("functions", "the DTM's function list document");
  AddPretty(*functions, options);
  CLI::App* document = app.add_subcommand("document", "the documentation document");
  document->add_option("--load", options.load, "start from this data set file");
  document->add_option("--function", options.function,
                       "the documentation function's number (default 12; see 'vd4625 functions')");
  document->add_option("--argument", options.argument, "its argument");
  document->add_option("--html", options.html,
                       "also write the documentation of the whole data set as HTML, as the "
                       "documentation page shows it");
  AddPretty(*document, options);
  CLI::App* page = app.add_subcommand(
      "page", "open the page of a function, perform steps on it and show it");
  // Kept so its count can be checked after the parse, where a missing function is reported as a
  // usage error.
  CLI::Option* page_function = page->add_option(
      "function", options.page.function, "the function's number, 1 to 14 (11 is the monitor)");
  page->add_option("--load", options.load,
                   "on this data set file (offline, unless --device-profile is given too)");
  AddDevice(*page, options);
  // expected(1) with take_all lets each --do carry one step and keeps every occurrence, in the
  // order given.
  page->add_option("--do", options.steps,
                   "a step, in order: 'click NAME', 'set TARGET=VALUE', 'key NAME [Shift+]KEY', "
                   "'menu NAME N', 'tab [STRIP] N', 'wait 5s', 'upload', 'download', 'language de|en'")
      ->expected(1)
      ->take_all();
  page->add_option("--html", options.html, "also write the page as a static HTML file");
  page->add_option("--save-as", options.page.save_as,
                   "the file a save dialog of the page is answered with (the monitor's Save); "
                   "without it the dialog is cancelled and nothing is saved");
  // Adds --lang, --answer and --verbose to every subcommand made so far; frame is added afterwards
  // and gets only --lang and --verbose.
  for (CLI::App* command : app.get_subcommands({})) AddCommon(*command, options);
  // The browser asks the user every question, so the frame takes no --answer.
  CLI::App* frame = app.add_subcommand(
      "frame", "serve the DTM's function list and pages to a web browser on this machine, "
               "until Ctrl-C");
  frame->add_option("--device-profile", options.device_profile,
                    "profile of the simulated device (default: the installed one)");
  frame->add_option("--load", options.load,
                    "start from this data set file (offline, unless --device-profile is given "
                    "too)");
  frame->add_option("--port", options.port,
                    "the port on 127.0.0.1 (default 0: any free port; the address is printed)")
      ->check(CLI::Range(0, 65535));
  AddLanguage(*frame, options);
  AddVerbose(*frame, options);

  // The command being parsed, for its usage on an error.
  auto usage_of = [&]() -> const CLI::App& {
    // The first parsed subcommand, or the program itself when none was parsed.
    const std::vector<CLI::App*> parsed = app.get_subcommands();
    return parsed.empty() ? app : *parsed.front();
  };
  auto help_of = [&](const CLI::App& command) {
    // A subcommand's help is given the program name so its usage line reads as a full command.
    return &command == &app ? app.help() : command.help("vd4625");
  };
  // The error, the command's usage line and where its options are told.
  auto usage_error = [&](const std::string& message) {
    const CLI::App& command = usage_of();
    const std::string name =
        &command == &app ? std::string("vd4625") : "vd4625 " + command.get_name();
    const std::string help = help_of(command);
    std::string usage;
    // Keeps just the usage line, newline included. When the help has no "Usage:", that line is
    // left out, and only the message and the --help hint are written.
    if (const std::size_t at = help.find("Usage:"); at != std::string::npos) {
      usage = help.substr(at, help.find('\n', at) - at + 1);
    }
    console.err << name << ": " << message << '\n'
                << usage << "Run '" << name << " --help' for more.\n";
    // Every caller returns this value, so each usage failure ends with the usage status.
    return exit_status::kUsage;
  };

  // CLI11's vector overload of parse takes the arguments from last to first, so the list is
  // reversed before parsing.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // --help prints the help of the command parsed so far and counts as success.
    console.out << help_of(usage_of());
    return exit_status::kOk;
  } catch (const CLI::CallForAllHelp&) {
    console.out << app.help("", CLI::AppFormatMode::All);
    return exit_status::kOk;
  } catch (const CLI::ParseError& error) {
    // When no command was recognised, the first extra word that does not start with a dash is
    // reported as an unknown command; for example, "vd4625 uplaod" gives "unknown command
    // 'uplaod'". Otherwise the parser's own message is shown.
    if (app.get_subcommands().empty()) {
      for (const std::string& arg : app.remaining()) {
        if (!arg.starts_with("-")) return usage_error("unknown command '" + arg + "'");
      }
    }
    return usage_error(error.what());
  }
  // Extras are checked on the program level first, then on the parsed command; the first one found
  // ends the run with the usage status.
  for (const CLI::App* level : {static_cast<const CLI::App*>(&app), &usage_of()}) {
    if (auto leftover = Leftover(*level)) return usage_error(*leftover);
  }
  // Required inputs are checked only after the extras, so an unknown option is reported before a
  // missing one.
  if (read->parsed() && options.read.paths.empty()) return usage_error("path is required");
  if (download->parsed() && !options.load) return usage_error("--load is required");
  if (page->parsed()) {
    if (page_function->count() == 0) return usage_error("function is required");
    // Example: function 15 gives "there is no function 15; the pages are the functions 1 to 14".
    if (options.page.function < 1 || options.page.function > 14) {
      return usage_error("there is no function " + std::to_string(options.page.function) +
                         "; the pages are the functions 1 to 14");
    }
    // Each --do text is parsed in order. The first bad step stops the run with the usage status,
    // and good steps are appended to page.steps in the given order.
    for (const std::string& text : options.steps) {
      auto step = ParsePageStep(text);
      if (auto* error = std::get_if<std::string>(&step)) {
        return usage_error("bad step '" + frame::StepTextInMessage(text) + "': " + *error);
      }
      options.page.steps.push_back(std::get<PageStep>(std::move(step)));
    }
  }

  try {
    // The frame command bypasses Run and its Session and builds its own options, with the same
    // language mapping.
    if (frame->parsed()) {
      live::FrameOptions frame_options;
      frame_options.language = options.lang == "de" ? 7 : 9;
      if (options.device_profile) frame_options.device_profile = *options.device_profile;
      if (options.load) frame_options.load = *options.load;
      frame_options.port = static_cast<std::uint16_t>(options.port);
      return live::RunFrame(frame_options, console);
    }
    // Run dispatches on the parsed command's name.
    return Run(usage_of().get_name(), options, console);
  } catch (const com::ComError& e) {
    console.err << "vd4625: ";
    if (options.verbose) console.err << "error " << e.Number() << " (" << e.Source() << "): ";
    console.err << e.Description() << '\n';
    return exit_status::kError;
  } catch (const std::exception& e) {
    console.err << "vd4625: " << e.what() << '\n';
    return exit_status::kError;
  }
}

}  // namespace dtm::host
