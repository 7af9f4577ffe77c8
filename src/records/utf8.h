// UTF-8 sequence checking shared by the JSON reader (which refuses bad bytes) and the writers
// (which replace them).
#pragma once

#include <string_view>

namespace orvane {

// For a lead byte >= 0x80 at text[0]: the length of the valid UTF-8 sequence that starts there,
// or, when it is not valid, minus the count of bytes up to and including the first offending
// one (a sequence cut short by the end of the text counts up to that end).
int utf8_sequence_length(std::string_view text);

}  // namespace orvane
