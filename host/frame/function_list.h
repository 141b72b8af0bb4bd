#pragma once
// The DTM's function list as the frame reads it: each function's number,
// its text in the DTM's language and its state, in the document's order.

#include <cstdint>
#include <string>
#include <vector>

namespace dtm {
class DTMMain;
}

namespace dtm::frame {

struct FunctionEntry {
  std::int32_t id = 0;
  std::string text;        // in the DTM's language
  std::int32_t state = 0;  // 4 offered, 8 hidden, else not available now
};

// The functions of the engineering phase; none when the DTM gives no
// readable list.
std::vector<FunctionEntry> FunctionList(DTMMain& dtm);
// The text of function `id` in the list; "" when the list has none.
std::string FunctionName(DTMMain& dtm, std::int32_t id);

}  // namespace dtm::frame
