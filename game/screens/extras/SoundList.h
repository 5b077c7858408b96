// The music room's track list ("サウンドリスト.csv" of the data archive):
// a number on line 1 that nothing uses, a heading on line 2, then the file
// name of one track per line in field 1, thirty at most.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

class CFileAccess;

class SoundList {
public:
    static constexpr int kTracks = 30;

    // Reads the list from the data archive; 0 with no tracks when it
    // cannot be read.
    int Load(CFileAccess& files, std::string_view name = FileName());
    // The same from bytes already read. A track name that could leave the
    // folders the game reads from is refused (the track stays empty).
    void Parse(const char* text, std::size_t size);
    void Clear();

    // The track's file name; empty outside the list.
    const std::string& Track(int k) const;
    int GetHeaderNumber() const { return m_headerNumber; }

    static const char* FileName();
    // A name the room may use: one file of one folder (no separator, no
    // "..", no drive) that still fits a path buffer behind "movie\\".
    static constexpr std::size_t kMaxNameLength = 253;
    static bool IsPlainTrackName(std::string_view name);

private:
    int m_headerNumber = 0;
    std::array<std::string, kTracks> m_tracks{};
};
