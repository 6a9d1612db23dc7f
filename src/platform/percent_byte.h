#pragma once

#include <array>

namespace tolvera {

// One byte as an address carries it percent-encoded: '%' and two capital hex
// digits. The keyword's encoder and the request line's each decide which bytes
// need it; both write them this way.
inline std::array<char, 3> percentByte(unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return {'%', kHex[byte >> 4], kHex[byte & 0x0f]};
}

} // namespace tolvera
