// The game's archives and the keys of its data files. Our packer takes the
// keys as parameters; whoever builds an installation for this program
// passes these values.
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr int kArchiveCount = 6;

enum ArchiveIndex : int {
    kArchiveScript = 0, // msg.arc
    kArchivePicture = 1, // gra.arc
    kArchiveSound = 2,  // snd.arc
    kArchiveSound2 = 3, // snd2.arc: opened, never read
    kArchiveData = 4,   // dat.arc
    kArchiveSystem = 5, // system.arc
};

// Index key of archives 0-4 (4 ASCII characters) and of archive 5 (5).
inline constexpr char kDataArchiveKey[] = "Kr2n";
inline constexpr char kSystemArchiveKey[] = "Yo9sa";
static_assert(sizeof kDataArchiveKey == 4 + 1 && sizeof kSystemArchiveKey == 5 + 1);

// Key of .lib files: three Shift-JIS characters (霧葉夜); only the first
// byte takes part. Written as bytes so that it does not depend on how the
// compiler encodes literals.
inline constexpr char kLibKey[] = "\x96\xB6\x97\x74\x96\xE9";

struct ArchiveInfo {
    const char* file;
    const char* registryValue; // nullptr: derived from the sound archive's folder
    const char* key;
};

inline constexpr ArchiveInfo kArchives[kArchiveCount] = {
    {"msg.arc", "SCRIPT_ARC", kDataArchiveKey},  {"gra.arc", "PICT_ARC", kDataArchiveKey},
    {"snd.arc", "SOUND_ARC", kDataArchiveKey},   {"snd2.arc", nullptr, kDataArchiveKey},
    {"dat.arc", "DATA_ARC", kDataArchiveKey},    {"system.arc", "LIB_ARC", kSystemArchiveKey},
};
