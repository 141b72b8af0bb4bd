/*
 * Keeps registry keys and values so that names match regardless of letter case. A path is split on
 * backslashes and its components are folded to lower case for the map key. Each key keeps the
 * spelling of its first write for display. CreateKey walks down from the hive's root entry and
 * creates any missing parent under its folded prefix. PutValue replaces a value of the same name
 * in place, or appends the value together with its notes, so that values and value_notes stay
 * parallel.
 */
#include "platform/win/registry_keys.h"

namespace dtm::win {

namespace {

std::string Fold(const std::string& text) {
  std::string folded = text;
  for (char& c : folded) c = FoldCase(c);
  return folded;
}

}  // namespace

bool KnownHive(Hive hive) {
  for (const auto& h : kHiveNames) {
    if (h.hive == hive) return true;
  }
  return false;
}

const char* HiveText(Hive hive) {
  for (const auto& h : kHiveNames) {
    if (h.hive == hive) return h.name;
  }
  return "";
}

// Only ASCII A to Z are folded, so every other byte, including each byte of a multibyte character,
// must match exactly.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> components;
  std::string component;
  for (char c : path) {
    if (c == '\\') {
      // Leading, trailing and doubled backslashes would give empty components, so they are dropped
      // here.
      if (!component.empty()) components.push_back(std::move(component));
      component.clear();
    } else {
      component.push_back(c);
    }
  }
  if (!component.empty()) components.push_back(std::move(component));
  return components;
}

std::string FoldedPath(const std::vector<std::string>& components) {
  std::string folded;
  for (const auto& component : components) {
    if (!folded.empty()) folded += '\\';
    folded += Fold(component);
  }
  return folded;
}

KeyMap EmptyHives() {
  KeyMap keys;
  for (const auto& h : kHiveNames) keys[{h.hive, ""}] = Key{};
  return keys;
}

Key& CreateKey(KeyMap& keys, Hive hive, const std::vector<std::string>& components) {
  // The walk starts at the hive's own entry, which operator[] creates if EmptyHives did not
  // already create it.
  Key* key = &keys[{hive, ""}];
  std::string folded;
  for (const auto& component : components) {
    // A new child's display is its parent's display plus its own spelling, so "Software" and "Foo"
    // give "Software\Foo". A key that already exists keeps its first spelling.
    const std::string parent_display = key->display;
    if (!folded.empty()) folded += '\\';
    folded += Fold(component);
    auto [it, inserted] = keys.try_emplace({hive, folded});
    if (inserted) it->second.display = parent_display.empty() ? component : parent_display + "\\" + component;
    key = &it->second;
  }
  return *key;
}

RegValue* FindValue(Key& key, const std::string& name) {
  for (auto& existing : key.values) {
    if (SameTextIgnoringCase(existing.name, name)) return &existing;
  }
  return nullptr;
}

void PutValue(Key& key, const RegValue& value, Notes notes) {
  if (RegValue* existing = FindValue(key, value.name)) {
    existing->type = value.type;
    existing->data = value.data;
    return;
  }
  key.values.push_back(value);
  key.value_notes.push_back(std::move(notes));
}

}  // namespace dtm::win
