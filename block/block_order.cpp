/*
 * Holds the constant placement rows that BlockOrderRow selects by picture structure and chroma
 * format, and whose entries PlaceBlock turns into start positions.
 */
#include "block/block_order.h"

namespace orv {

namespace {
// Slots up to 15 fit the byte; E(2, 1) is 34, which unpacks as 34 >> 4 = slot 2 and (34 >> 1) & 1
// = odd 1.
constexpr uint8_t E(int slot, int odd = 0) { return static_cast<uint8_t>(16 * slot + 2 * odd); }
}  // namespace

// The field-DCT half starts right after the frame half, at entry 6, 8 or 12 by chroma format, and
// shorter rows end in zeros. In 4:2:0, field-DCT block 2 reads entry 6 + 2, E(0, 1), and starts at
// value 8.
const uint8_t BlockOrderTable[2][3][kBlockOrderRowLength] = {
    // Frame pictures.
    {
        // 4:2:0: frame DCT, then field DCT.
        {E(0), E(2), E(1), E(3), E(4), E(5),
         E(0), E(2), E(0, 1), E(2, 1), E(4), E(5)},
        // 4:2:2.
        {E(0), E(2), E(1), E(3), E(4), E(6), E(5), E(7),
         E(0), E(2), E(0, 1), E(2, 1), E(4), E(6), E(4, 1), E(6, 1)},
        // 4:4:4.
        {E(0), E(2), E(1), E(3), E(4), E(8), E(5), E(9), E(6), E(10), E(7), E(11),
         E(0), E(2), E(0, 1), E(2, 1), E(4), E(8), E(4, 1), E(8, 1), E(6), E(10), E(6, 1), E(10, 1)},
    },
    // Field pictures: bitstream order in both halves.
    {
        {E(0), E(1), E(2), E(3), E(4), E(5),
         E(0), E(1), E(2), E(3), E(4), E(5)},
        {E(0), E(1), E(2), E(3), E(4), E(5), E(6), E(7),
         E(0), E(1), E(2), E(3), E(4), E(5), E(6), E(7)},
        {E(0), E(1), E(2), E(3), E(4), E(5), E(6), E(7), E(8), E(9), E(10), E(11),
         E(0), E(1), E(2), E(3), E(4), E(5), E(6), E(7), E(8), E(9), E(10), E(11)},
    },
};

}  // namespace orv
