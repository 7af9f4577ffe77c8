// UTF-8 sequence checking.
#include "records/utf8.h"

namespace orvane {

// The lead byte sets the length and the range of the second byte; later bytes need only lie in 80
// to BF. The narrowed ranges also refuse overlong forms and code points above U+10FFFF. `text`
// must not be empty.
int utf8_sequence_length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no UTF-16 surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        if (static_cast<std::size_t>(i) >= text.size()) return -i;  // ends inside: at the end
        const unsigned char b = byte(static_cast<std::size_t>(i));
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xBF;
        // E0 80 gives -2: after E0 the second byte must be at least A0.
        if (b < lo || b > hi) return -(i + 1);
    }
    return length;
}

}  // namespace orvane
