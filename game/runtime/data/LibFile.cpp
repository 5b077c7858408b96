/*
 * Shifts every byte of a buffer by the first byte of a key, down to read and up to write, so the
 * two directions undo each other.
 */
#include "game/runtime/data/LibFile.h"

#include "game/runtime/data/GameUtil.h"
#include "game/runtime/files/ArchiveConfig.h"

void DescrambleLib(std::uint8_t* bytes, std::size_t size, std::string_view key)
{
    if (key.empty())
        return;
    // Taken as unsigned because char may be signed. The cast in the loop wraps the result: 5 - 10
    // becomes 251.
    const auto k = static_cast<std::uint8_t>(key[0]);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(bytes[i] - k);
}

void ScrambleLib(std::uint8_t* bytes, std::size_t size, std::string_view key)
{
    if (key.empty())
        return;
    // The same wrap upwards: 251 + 10 becomes 5.
    const auto k = static_cast<std::uint8_t>(key[0]);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(bytes[i] + k);
}

void DescrambleIfLib(std::string_view name, std::uint8_t* bytes, std::size_t size)
{
    // The name alone decides; nothing in the bytes shows that they were already descrambled, so
    // call this once for each read.
    if (IsFileExt(name, "lib"))
        DescrambleLib(bytes, size, kLibKey);
}
