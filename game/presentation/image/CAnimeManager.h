// Frame animations: short loops of rectangles cut from one picture and
// drawn over an image object. Stateless: every operation acts on the record
// it is given.
#pragma once

#include "game/presentation/image/AnimeRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CDirectDrawSurface;
class CFileAccess;

class CAnimeManager {
public:
    explicit CAnimeManager(CFileAccess& files) : m_files(files) {}

    // Reads the definition file from the data archive and its picture into
    // picture. 0 when the file cannot be read; 1 otherwise, also when the
    // picture is missing (the record then stays not loaded).
    int Load(AnimeRecord& record, CDirectDrawSurface* picture, std::string_view name);
    // Draws the current frame at (x, y) by the picture's alpha, then steps
    // when step is 1. 0 when there is nothing to draw or nowhere to draw it.
    int Draw(AnimeRecord& record, CDirectDrawSurface* target, int x, int y, int step);
    static int Step(AnimeRecord& record);
    static int Reset(AnimeRecord& record);
    // Clears the record (its draw offset stays) and the picture; answers 0.
    int Release(AnimeRecord& record, CDirectDrawSurface* picture);

    // Takes a definition file's bytes into the record (a short file leaves
    // the rest zero) and answers the name of its picture, read no further
    // than its field.
    static std::string ReadDefinition(AnimeRecord& record, const std::uint8_t* bytes, std::size_t size);

private:
    static void Clear(AnimeRecord& record);

    CFileAccess& m_files;
};
