// Paths as the game writes them (CP932, '\' separators, any case) turned
// into paths on this system's disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// '\' becomes '/' (a trail byte 0x5C inside a two-byte character is not a
// separator) and the name becomes UTF-8. std::nullopt when the bytes are
// not valid CP932.
std::optional<std::string> ToHostPath(std::string_view cp932Path);

// The path on disk for hostPath (UTF-8, '/' separators): each component
// that does not exist as spelled is matched against its folder without
// regard to ASCII case, so an installation copied from a case-insensitive
// disk still works. Components that match nothing are kept as given (a
// file about to be created).
std::string ResolveHostPath(std::string_view hostPath);

// ToHostPath, then ResolveHostPath.
std::optional<std::string> FindHostPath(std::string_view cp932Path);

// True when a name taken from game data may be joined to a folder: it is
// not empty, has no ".." component, does not start with a separator and
// names no drive ("C:"). Separators inside it ('\' or '/') are allowed.
bool IsPlainDataName(std::string_view cp932Name);

} // namespace platform
