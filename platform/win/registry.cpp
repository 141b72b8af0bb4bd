/*
 * Keeps registry keys and values in memory and, when given a backing file, rewrites that whole
 * file after each write that changes something. Every write follows one path through Impl: take a
 * snapshot of the keys, change them, then Commit saves the file; on a failed save it puts the
 * snapshot back and answers kErrorRegistryIoFailed. BeginUpdate and EndUpdate bracket a batch:
 * writes inside only mark a change, and the outermost EndUpdate saves once. Reads look keys up by
 * their folded path, and handles from OpenKey serve EnumValue until CloseKey.
 */
#include "platform/win/registry.h"

#include <optional>
#include <utility>

#include "platform/com/error.h"
#include "platform/win/atomic_file.h"
#include "platform/win/registry_file.h"
#include "platform/win/registry_keys.h"

namespace dtm::win {
namespace {

// Section lines write the key path without escapes, so a line break in a path would split its
// section line; SetValue refuses such paths.
bool HasLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

// String data ends in one zero byte: "ab" becomes 61 62 00, the form FormatData writes back as
// quoted text.
RegValue StringValue(std::string name, const std::string& text) {
  RegValue value{std::move(name), kRegSz, std::vector<std::uint8_t>(text.begin(), text.end())};
  value.data.push_back(0);
  return value;
}

// Least significant byte first: 0x12345678 becomes 78 56 34 12, the order the file parser builds a
// dword in.
RegValue DwordValue(std::string name, std::uint32_t number) {
  return RegValue{std::move(name), kRegDword,
                  {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                   static_cast<std::uint8_t>(number >> 16),
                   static_cast<std::uint8_t>(number >> 24)}};
}

struct MemoryRegistry::Impl {
  KeyMap keys = EmptyHives();
  // Absent for a registry made without a file; Save then does nothing.
  std::optional<std::filesystem::path> backing_file;
  // When set, used instead of ReplaceFileAtomically for each save.
  FileWriter writer;
  std::vector<std::string> preamble{kNewRegistryFileHeader};
  std::vector<std::string> trailer;
  std::map<KeyHandle, KeyId> open_keys;
  // Handles start at 1 and are never reused, so 0, which OpenKey hands back on failure, never
  // names a key.
  KeyHandle next_handle = 1;
  // An update open: its depth, the keys before it, whether a write in it
  // changed something.
  int update_depth = 0;
  KeyMap before_update;
  bool update_changed = false;

  // The keys as they are before a change: the snapshot a failed save puts
  // back. Within an update the one taken at its start serves.
  std::optional<KeyMap> Snapshot() const {
    if (update_depth > 0) return std::nullopt;
    return keys;
  }

  // Saves after a change; on failure puts `before` back. Within an update
  // the save waits for its end.
  std::int32_t Commit(std::optional<KeyMap> before) {
    if (update_depth > 0) {
      update_changed = true;
      return kErrorSuccess;
    }
    // Outside an update, Snapshot returned the keys, so *before holds them; inside one, `before`
    // is nullopt and is never touched.
    return Save(std::move(*before));
  }

  std::int32_t Save(KeyMap before) {
    if (!backing_file) return kErrorSuccess;
    // Only a ComError counts as a failed save, and it undoes the caller's change in memory.
    try {
      const std::string contents = FormatRegistryFile(keys, preamble, trailer);
      if (writer) {
        writer(*backing_file, contents);
      } else {
        ReplaceFileAtomically(*backing_file, contents);
      }
    } catch (const com::ComError&) {
      keys = std::move(before);
      return kErrorRegistryIoFailed;
    }
    return kErrorSuccess;
  }
};

MemoryRegistry::MemoryRegistry() : impl_(std::make_unique<Impl>()) {}

MemoryRegistry::MemoryRegistry(std::filesystem::path backing_file, FileWriter writer)
    : impl_(std::make_unique<Impl>()) {
  // A missing file keeps the empty hives and the new heading, and nothing is written before the
  // first change; a damaged or unreadable file raises ComError out of the constructor.
  if (auto loaded = LoadRegistryFile(backing_file)) {
    impl_->keys = std::move(loaded->keys);
    impl_->preamble = std::move(loaded->preamble);
    impl_->trailer = std::move(loaded->trailer);
  }
  impl_->backing_file = std::move(backing_file);
  impl_->writer = std::move(writer);
}

MemoryRegistry::~MemoryRegistry() = default;

std::int32_t MemoryRegistry::OpenKey(Hive hive, const std::string& path, std::uint32_t /*access*/,
                                     KeyHandle& key) {
  key = 0;
  if (!KnownHive(hive)) return kErrorInvalidHandle;
  KeyId id{hive, FoldedPath(SplitPath(path))};
  if (!impl_->keys.contains(id)) return kErrorFileNotFound;
  key = impl_->next_handle++;
  impl_->open_keys.emplace(key, std::move(id));
  return kErrorSuccess;
}

std::int32_t MemoryRegistry::EnumValue(KeyHandle key, std::uint32_t index,
                                       std::size_t name_capacity, std::size_t data_capacity,
                                       RegValue& value) {
  const auto open = impl_->open_keys.find(key);
  if (open == impl_->open_keys.end()) return kErrorInvalidHandle;
  const auto found = impl_->keys.find(open->second);
  // A handle outlives a DeleteKey of its key; enumerating through it then answers
  // kErrorKeyDeleted.
  if (found == impl_->keys.end()) return kErrorKeyDeleted;
  const auto& values = found->second.values;
  if (index >= values.size()) return kErrorNoMoreItems;
  const RegValue& stored = values[index];
  // The name needs room for a terminating zero, the data only its bytes: name "abc" needs a
  // capacity of 4. On kErrorMoreData, `value` is left as it was.
  if (stored.name.size() + 1 > name_capacity || stored.data.size() > data_capacity) {
    return kErrorMoreData;
  }
  value = stored;
  return kErrorSuccess;
}

std::int32_t MemoryRegistry::CloseKey(KeyHandle key) {
  // An unknown or already closed handle erases nothing and answers kErrorInvalidHandle.
  return impl_->open_keys.erase(key) == 1 ? kErrorSuccess : kErrorInvalidHandle;
}

std::int32_t MemoryRegistry::SetValue(Hive hive, const std::string& path, const RegValue& value) {
  if (!KnownHive(hive)) return kErrorInvalidHandle;
  if (HasLineBreak(path)) return kErrorInvalidParameter;
  // The same value again is no change: nothing to save.
  const auto found = impl_->keys.find({hive, FoldedPath(SplitPath(path))});
  if (found != impl_->keys.end()) {
    const RegValue* existing = FindValue(found->second, value.name);
    if (existing && existing->type == value.type && existing->data == value.data) {
      return kErrorSuccess;
    }
  }
  std::optional<KeyMap> before = impl_->Snapshot();
  PutValue(CreateKey(impl_->keys, hive, SplitPath(path)), value);
  return impl_->Commit(std::move(before));
}

std::int32_t MemoryRegistry::DeleteKey(Hive hive, const std::string& path) {
  if (!KnownHive(hive)) return kErrorInvalidHandle;
  const std::string folded = FoldedPath(SplitPath(path));
  // An empty folded path is the hive itself, which cannot be deleted.
  if (folded.empty()) return kErrorAccessDenied;
  auto& keys = impl_->keys;
  if (!keys.contains({hive, folded})) return kErrorFileNotFound;
  std::optional<KeyMap> before = impl_->Snapshot();
  // The backslash spares siblings that only share a start: deleting "a\b" removes "a\b" and
  // "a\b\c" but not "a\bc".
  const std::string prefix = folded + "\\";
  std::erase_if(keys, [&](const auto& entry) {
    const KeyId& id = entry.first;
    return id.first == hive && (id.second == folded || id.second.starts_with(prefix));
  });
  return impl_->Commit(std::move(before));
}

std::int32_t MemoryRegistry::QueryValue(Hive hive, const std::string& path,
                                        const std::string& name, RegValue& value) {
  if (!KnownHive(hive)) return kErrorInvalidHandle;
  const auto found = impl_->keys.find({hive, FoldedPath(SplitPath(path))});
  if (found == impl_->keys.end()) return kErrorFileNotFound;
  // Names compare ignoring case, and the first match wins.
  for (const auto& stored : found->second.values) {
    if (SameTextIgnoringCase(stored.name, name)) {
      value = stored;
      return kErrorSuccess;
    }
  }
  return kErrorFileNotFound;
}

void MemoryRegistry::BeginUpdate() {
  // Only the outermost BeginUpdate takes the snapshot.
  if (impl_->update_depth++ > 0) return;
  impl_->before_update = impl_->keys;
  impl_->update_changed = false;
}

std::int32_t MemoryRegistry::EndUpdate() {
  // An EndUpdate without a BeginUpdate does nothing, and inner ones only count down.
  if (impl_->update_depth == 0 || --impl_->update_depth > 0) return kErrorSuccess;
  KeyMap before = std::move(impl_->before_update);
  impl_->before_update.clear();
  // A failed save here restores the state from before the batch, undoing every write in it, even
  // though each of them answered success.
  if (!impl_->update_changed) return kErrorSuccess;
  impl_->update_changed = false;
  return impl_->Save(std::move(before));
}

std::size_t MemoryRegistry::OpenKeyCount() const { return impl_->open_keys.size(); }

}  // namespace dtm::win
