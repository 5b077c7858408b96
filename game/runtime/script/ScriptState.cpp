/*
 * Copies the script call stack to and from a fixed byte image: the depth, then all the positions,
 * then all the names, in the same order both ways.
 */
#include "game/runtime/script/ScriptState.h"

#include <cstring>

namespace {

void PutU32(unsigned char* p, uint32_t v) noexcept
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

uint32_t GetU32(const unsigned char* p) noexcept
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

void ScriptReturnStack::Store(unsigned char* out) const noexcept
{
    PutU32(out, static_cast<uint32_t>(depth));
    out += 4;
    // All 100 slots are written whatever the depth, so the names start at byte 4 + 400 = 404.
    for (int i = 0; i < kMaxDepth; ++i, out += 4)
        PutU32(out, static_cast<uint32_t>(positions[i]));
    std::memcpy(out, scripts, sizeof scripts);
}

void ScriptReturnStack::Restore(const unsigned char* in) noexcept
{
    int32_t d = static_cast<int32_t>(GetU32(in));
    in += 4;
    // A stored 250 becomes 100, and 0xFFFFFFFF reads as -1 and becomes 0.
    depth = d < 0 ? 0 : (d > kMaxDepth ? kMaxDepth : d);
    for (int i = 0; i < kMaxDepth; ++i, in += 4)
        positions[i] = static_cast<int32_t>(GetU32(in));
    std::memcpy(scripts, in, sizeof scripts);
    for (auto& name : scripts)
        name[kNameSize - 1] = '\0';
}
