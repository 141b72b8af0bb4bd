#pragma once
// A fresh folder under the system's temporary folder for one test, removed
// with its contents when the test ends; and whole-file text helpers.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

namespace dtm::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vd_test_XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Names of the entries directly in the folder.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder anyone may write, sticky as /tmp is, made in `parent`; the
// file "notes.txt" of the person beside it holds "notes"; and in the folder
// a link "name" to those notes, given to another user as one who shares
// the machine plants it. Only root can give a link away: empty on failure.
struct PlantedLink {
  std::filesystem::path shared;
  std::filesystem::path notes;
  std::filesystem::path link;
};

inline PlantedLink PlantLink(const std::filesystem::path& parent, const std::string& name) {
  constexpr uid_t kAnotherUser = 4001;
  PlantedLink planted{parent / "shared", parent / "notes.txt", parent / "shared" / name};
  WriteText(planted.notes, "notes");
  if (!std::filesystem::create_directory(planted.shared) || ::chmod(planted.shared.c_str(), 01777) != 0 ||
      ::symlink(planted.notes.c_str(), planted.link.c_str()) != 0 ||
      ::lchown(planted.link.c_str(), kAnotherUser, static_cast<gid_t>(-1)) != 0) {
    return {};
  }
  return planted;
}

}  // namespace dtm::testing
