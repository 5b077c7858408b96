// File buffers handed out by the game's file access and freed by whoever
// holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

using BufferHolder = std::unique_ptr<std::uint8_t[]>;

// Frees what the holder points to and gives it a new zero-filled block of
// size bytes. One further zero byte lies past the end, so a scan that
// forgets the size still stops; readers must bound by size all the same.
void AllocBuffer(BufferHolder& holder, std::size_t size);

// Frees what the holder points to and empties it.
void FreeBuffer(BufferHolder& holder);
