/*
 * Replaces or empties the byte block that a holder owns.
 */
#include "game/runtime/data/Buffer.h"

void AllocBuffer(BufferHolder& holder, std::size_t size)
{
    // Freed first, so the old and new blocks never coexist; if the allocation throws, holder is
    // left empty.
    holder.reset();
    holder = std::make_unique<std::uint8_t[]>(size + 1); // value-initialised: zeros
}

void FreeBuffer(BufferHolder& holder) { holder.reset(); }
