#pragma once
// The text form of a MemoryRegistry's backing file, in the manner of a .reg
// export (the format and what a load and a save keep are described with
// MemoryRegistry in registry.h). Only the memory registry uses it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/registry_keys.h"

namespace dtm::win {

// What a backing file holds: the keys with their values and comments, and
// the comments that belong to no key.
struct RegistryFile {
  KeyMap keys;
  std::vector<std::string> preamble;  // comments before a blank line ahead of any section
  std::vector<std::string> trailer;   // comments after the last value
};

// The heading of a file the registry writes where there was none.
inline constexpr const char* kNewRegistryFileHeader =
    "; Registry values, one section per key. Edit while no program uses it.";

// The file's contents; nullopt when there is no file yet. Raises ComError
// 321 on damage, naming the file and the line, and 75 for a path that is no
// regular file or cannot be read.
std::optional<RegistryFile> LoadRegistryFile(const std::filesystem::path& file);

// The file that gives back `keys` when loaded; the user's comments come
// back where they stood, blank lines are not kept.
std::string FormatRegistryFile(const KeyMap& keys, const std::vector<std::string>& preamble,
                               const std::vector<std::string>& trailer);

}  // namespace dtm::win
