#pragma once
// How the search control compares what a person types with the texts of a
// page: without regard to case for every letter (ä and Ä, ß and SS or ẞ),
// and without the accelerator marks of captions ("&Device" reads "Device").

#include <string>
#include <string_view>

namespace dtm::controls {

// `text` (UTF-8) folded for comparing: letters in lower case, ß and ẞ as
// "ss", a single "&" dropped and "&&" read as one "&". Bytes that are no
// UTF-8 stay as they are.
std::string FoldForSearch(std::string_view text);

// Whether `needle` occurs in `haystack`, both folded; "" occurs nowhere.
bool FoldedContains(std::string_view haystack, std::string_view needle);

// A caption as a person reads it: "&Device" is "Device", "&&" one "&".
std::string WithoutAccelerator(std::string_view caption);

}  // namespace dtm::controls
