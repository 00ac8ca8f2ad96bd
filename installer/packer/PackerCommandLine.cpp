/*
 * Turns kvpack's arguments into a PackJob: PackFromArguments expands @FILE arguments, then Parser
 * walks them left to right, feeding one ArchivePacker. Setup options may come anywhere;
 * --component opens a component and --file opens a pending entry that the following file options
 * change. A pending entry is only added, with its source stat'ed and read, when the next --file or
 * --component arrives or the arguments end. members_ lets entries naming the same source with the
 * same --stored choice share one member.
 */
#include "installer/packer/PackerCommandLine.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "installer/packer/ArchivePacker.h"
#include "installer/setup/FileTimes.h"
#include "common/setup_archive/TextUtilities.h"

namespace pkpack {

const char* const kPackerUsage =
    "usage: kvpack [setup options] (--component NAME [component options]\n"
    "              (--file SOURCE [file options])...)... OUTPUT\n"
    "setup:     --stub FILE --title TEXT --maker TEXT --notes-file FILE --setup-id TEXT\n"
    "           --dir-mode 0..3 --picture FILE --uninstall-info --keep-larger --browser-offer\n"
    "component: --description TEXT --mandatory --unselected\n"
    "file:      --as NAME --macro $AppPath|$WinPath|$WinSysPath|$AppData --sub FOLDER\n"
    "           --stored --register --links --link-name TEXT --app-paths\n"
    "           --associate EXT:CLASS:DESCRIPTION --keep-if-larger --slideshow\n"
    "A source named twice with the same --stored choice is stored once.\n"
    "@FILE reads arguments from FILE, one a line (# starts a comment line).\n";

namespace {

// Reads the whole file in binary; an unopenable file throws std::runtime_error, which kvpack
// reports without the usage text.
std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  PackJob run() {
    std::vector<uint8_t> stub;
    PackJob job;
    while (i_ < args_.size()) {
      const std::string& a = args_[i_++];
      // Any argument not starting with "--", even "-x", is taken as the output name, and it must
      // be the very last one.
      if (a.rfind("--", 0) != 0) {
        if (!job.output.empty() || i_ != args_.size()) throw std::invalid_argument("one output file, at the end");
        job.output = a;
      } else if (a == "--stub") stub = ReadAll(value(a));
      else if (!setupOption(a) && !componentOption(a) && !fileOption(a))
        throw std::invalid_argument("unknown option " + a);
    }
    if (job.output.empty()) throw std::invalid_argument("no output file");
    if (!component_) throw std::invalid_argument("no component");
    // Adds the entry still pending from the last --file; it has to happen before build.
    finishFile();
    job.archive = packer_.build(stub);
    return job;
  }

 private:
  // The next argument is taken even when it looks like an option: "--title --maker" sets the title
  // to "--maker".
  std::string value(const std::string& option) {
    if (i_ >= args_.size()) throw std::invalid_argument(option + " needs a value");
    return args_[i_++];
  }

  bool setupOption(const std::string& a) {
    auto& p = packer_.profile();
    if (a == "--title") p.title = value(a);
    else if (a == "--maker") p.maker = value(a);
    else if (a == "--setup-id") p.setupID = value(a);
    else if (a == "--notes-file") {
      auto b = ReadAll(value(a));
      p.notes.assign(b.begin(), b.end());
    } else if (a == "--dir-mode") {
      const std::string v = value(a);
      if (v.size() != 1 || v[0] < '0' || v[0] > '3') throw std::invalid_argument("--dir-mode is 0 to 3");
      p.dirMode = static_cast<uint8_t>(v[0] - '0');
    } else if (a == "--picture") packer_.setPicture(ReadAll(value(a)));
    else if (a == "--uninstall-info") p.uninstallInfo = 1;
    else if (a == "--keep-larger") p.keepLarger = 1;
    else if (a == "--browser-offer") p.browserOffer = 1;
    else return false;
    return true;
  }

  bool componentOption(const std::string& a) {
    if (a == "--component") {
      // The pending entry is finished first because finishFile files it under component_, which
      // the next line replaces.
      finishFile();
      component_ = packer_.addComponent(value(a), "", true, false);
      return true;
    }
    if (a != "--description" && a != "--mandatory" && a != "--unselected") return false;
    if (!component_) throw std::invalid_argument(a + " before any --component");
    SetupComponent& c = packer_.component(*component_);
    if (a == "--description") c.description = value(a);
    else if (a == "--mandatory") c.mandatory = 1;
    else c.selected = 0;
    return true;
  }

  bool fileOption(const std::string& a) {
    if (a == "--file") {
      if (!component_) throw std::invalid_argument("--file before any --component");
      // Finished before source_ and file_ are overwritten, since finishFile reads both. A new
      // entry defaults to the source's file name, $AppPath and compressed storage.
      finishFile();
      source_ = value(a);
      file_ = SetupFileEntry{};
      file_->name = source_.filename().string();
      file_->dirMacro = "$AppPath";
      stored_ = false;
      return true;
    }
    static const char* const kFileOptions[] = {"--as", "--macro", "--sub", "--stored", "--register", "--links",
                                               "--link-name", "--app-paths", "--associate", "--keep-if-larger",
                                               "--slideshow"};
    // Returning false lets run report the argument as an unknown option.
    if (std::find(std::begin(kFileOptions), std::end(kFileOptions), a) == std::end(kFileOptions)) return false;
    if (!file_) throw std::invalid_argument(a + " before any --file");
    SetupFileEntry& e = *file_;
    if (a == "--as") e.name = value(a);
    else if (a == "--macro") e.dirMacro = value(a);
    else if (a == "--sub") e.subFolder = value(a);
    else if (a == "--stored") stored_ = true;
    else if (a == "--register") e.register_ = 1;
    else if (a == "--links") e.groupLink = e.desktopLink = e.quickLaunchLink = 1;
    else if (a == "--link-name") e.linkName = value(a);
    else if (a == "--app-paths") e.appPaths = 1;
    else if (a == "--keep-if-larger") e.keepIfLarger = 1;
    else if (a == "--slideshow") e.slideshow = 1;
    else {
      const std::string v = value(a);
      // c1 and c2 are the first two colons; the description takes the rest, so "txt:TextFile:a:b"
      // gives extension "txt", class "TextFile" and description "a:b".
      const size_t c1 = v.find(':'), c2 = c1 == std::string::npos ? c1 : v.find(':', c1 + 1);
      if (c2 == std::string::npos) throw std::invalid_argument("--associate needs EXT:CLASS:DESCRIPTION");
      e.associate = 1;
      e.extension = v.substr(0, c1);
      e.className = v.substr(c1 + 1, c2 - c1 - 1);
      e.classDescription = v.substr(c2 + 1);
    }
    return true;
  }

  void finishFile() {
    if (!file_) return;
    struct stat st {};
    if (::stat(source_.c_str(), &st) != 0) throw std::runtime_error("cannot read " + source_.string());
    file_->fileDate = pkstub::LocalAutomationDate(st.st_mtim.tv_sec);
    file_->writeTime = pkstub::ToFileTime(st.st_mtim);
    file_->accessTime = pkstub::ToFileTime(st.st_atim);

    // The normalized absolute path makes "./a" and "a" one source; the same source with the other
    // --stored choice gets its own member, since its stored bytes differ. A shared source is read
    // once, at its first entry.
    const auto key = std::make_pair(std::filesystem::absolute(source_).lexically_normal().string(), stored_);
    auto it = members_.find(key);
    if (it == members_.end()) it = members_.emplace(key, packer_.addMember(ReadAll(source_), !stored_)).first;
    packer_.addFile(*component_, *file_, it->second);
    // Clearing it makes a further finishFile call, as at the end of run, do nothing.
    file_.reset();
  }

  const std::vector<std::string>& args_;
  size_t i_ = 0;
  ArchivePacker packer_;
  std::optional<size_t> component_;
  std::optional<SetupFileEntry> file_;
  std::filesystem::path source_;
  bool stored_ = false;
  std::map<std::pair<std::string, bool>, int32_t> members_;
};

}  // namespace

PackJob PackFromArguments(const std::vector<std::string>& args) {
  // "@FILE" stands for the arguments in FILE, one a line; blank lines and
  // lines starting with "#" are left out.
  std::vector<std::string> expanded;
  for (const auto& a : args) {
    // A lone "@" passes through as an argument; lines read from a file are not expanded again.
    if (a.size() < 2 || a[0] != '@') {
      expanded.push_back(a);
      continue;
    }
    std::ifstream in(a.substr(1));
    if (!in) throw std::runtime_error("cannot read " + a.substr(1));
    for (std::string line; std::getline(in, line);) {
      // Strips the carriage return of CRLF files; otherwise each line, spaces included, is one
      // argument.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      expanded.push_back(line);
    }
  }
  // Parser keeps a reference to expanded, which stays alive until run returns.
  return Parser(expanded).run();
}

}  // namespace pkpack
