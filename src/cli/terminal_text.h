// Outside texts (titles, ids, server messages) on their way to a terminal: control characters are
// written as visible escapes, so a text can neither forge a line nor drive the terminal.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

enum class LineFeeds { escape, keep };

// C0 controls, DEL and the C1 controls (U+0080..U+009F) become \b \t \n \f \r or \u00XX;
// everything else, other Unicode text included, is copied. `LineFeeds::keep` leaves line feeds
// alone for text whose lines are our own layout (indented JSON, where string contents already
// have theirs escaped).
std::string escape_terminal_controls(std::string_view text,
                                     LineFeeds line_feeds = LineFeeds::escape);

}  // namespace orvane
