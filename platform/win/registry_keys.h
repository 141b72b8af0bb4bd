#pragma once
// The keys a MemoryRegistry holds, shared by the registry and the text form
// of its backing file (registry_file.h); nothing else needs them. Key paths
// and value names match without regard to letter case, as on Windows, and
// keep the spelling they were first written with.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/registry.h"

namespace dtm::win {

struct HiveName {
  Hive hive;
  const char* name;
};
inline constexpr HiveName kHiveNames[] = {{kHkeyClassesRoot, "HKEY_CLASSES_ROOT"},
                                          {kHkeyCurrentUser, "HKEY_CURRENT_USER"},
                                          {kHkeyLocalMachine, "HKEY_LOCAL_MACHINE"}};

bool KnownHive(Hive hive);
const char* HiveText(Hive hive);  // "" for a hive not known

char FoldCase(char c);
bool SameTextIgnoringCase(const std::string& a, const std::string& b);
// Path components without empty ones, so "A\\B" and "\A\B\" name "A\B".
std::vector<std::string> SplitPath(const std::string& path);
std::string FoldedPath(const std::vector<std::string>& components);

// A user's ";" comments in the backing file, kept with the line they stand
// before (or at the end of) so that a save writes them back.
struct Notes {
  std::vector<std::string> leading;  // whole comment lines before the line
  std::string trailing;              // the blanks and ";" comment after a value, or ""
};

struct Key {
  std::string display;  // the spelling of the first write, for the backing file
  std::vector<RegValue> values;
  std::vector<Notes> value_notes;  // one per value, same order
  std::vector<std::string> leading;  // comment lines before the section line
};

// Keyed by hive and the case-folded path; "" is the hive's own key.
using KeyId = std::pair<Hive, std::string>;
using KeyMap = std::map<KeyId, Key>;

KeyMap EmptyHives();
// Creates the key and its parents; returns the key.
Key& CreateKey(KeyMap& keys, Hive hive, const std::vector<std::string>& components);
RegValue* FindValue(Key& key, const std::string& name);
// Replaces the type and data of a value of that name (keeping its place,
// spelling and notes), or appends the value with `notes`.
void PutValue(Key& key, const RegValue& value, Notes notes = {});

}  // namespace dtm::win
