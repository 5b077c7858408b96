/*
 * Turns a text recipe into the bytes of an animation file. RunAnimeRecipe reads the text line by
 * line, collects a picture name and a list of frames, and hands both to the encoder at the end;
 * the first bad line stops it with an error that names the line. BuildAnimeFile puts the reading
 * and writing of files around it, so the output is not touched unless the whole recipe is good.
 */
#include "tools/anime/AnimeRecipe.h"

#include "platform/text/ShiftJis.h"
#include "tools/anime/AnimeWriter.h"
#include "tools/archive/ArcWriter.h"

#include <cstdio>
#include <sstream>

namespace tools {

namespace {

// The message for a frame too many spells this number out, so the two have to change together.
constexpr std::size_t kMaxFrames = 40;

AnimeRecipeResult Fail(int line, const std::string& what)
{
    AnimeRecipeResult r;
    r.error = "line " + std::to_string(line) + ": " + what;
    return r;
}

} // namespace

AnimeRecipeResult RunAnimeRecipe(std::string_view text)
{
    std::istringstream in{std::string(text)};
    std::string line;
    std::string picture;
    std::vector<AnimeFrame> frames;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string word;
        // Skipped lines have already been counted, so messages name the line as an editor shows
        // it. A # starts a comment only at the front: "frame 0 0 8 8 5 # walk" fails below with
        // "unexpected #".
        if (!(words >> word) || word[0] == '#')
            continue;
        if (word == "picture") {
            std::string name;
            if (!(words >> name))
                return Fail(number, "picture needs a name");
            const auto converted = sjis::FromUtf8(name);
            // The length counts Shift-JIS bytes after conversion, 262 at most: 132 two-byte
            // characters make 264 and are refused.
            if (!converted || converted->size() >= 263)
                return Fail(number, "picture name does not fit");
            // A later picture line replaces an earlier one.
            picture = *converted;
        } else if (word == "frame") {
            AnimeFrame f;
            if (!(words >> f.x >> f.y >> f.width >> f.height >> f.duration))
                return Fail(number, "frame needs X Y W H DURATION");
            if (frames.size() >= kMaxFrames)
                return Fail(number, "more than 40 frames");
            frames.push_back(f);
        } else {
            return Fail(number, "unknown word " + word);
        }
        std::string rest;
        if (words >> rest)
            return Fail(number, "unexpected " + rest);
    }
    // These two checks concern the whole text, so they carry the number of the last line read, or
    // 0 for an empty text.
    if (picture.empty())
        return Fail(number, "no picture named");
    if (frames.empty())
        return Fail(number, "no frame");
    AnimeRecipeResult r;
    r.ok = true;
    r.bytes = EncodeAnime(frames, picture);
    return r;
}

bool BuildAnimeFile(const std::string& recipePath, const std::string& outPath)
{
    std::vector<std::uint8_t> text;
    std::string error;
    if (!ReadFileBytes(recipePath, text, &error)) {
        std::fprintf(stderr, "%s: %s\n", recipePath.c_str(), error.c_str());
        return false;
    }
    const AnimeRecipeResult r = RunAnimeRecipe(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    if (!r.ok) {
        std::fprintf(stderr, "%s: %s\n", recipePath.c_str(), r.error.c_str());
        return false;
    }
    if (!WriteFileBytes(outPath, r.bytes, &error)) {
        std::fprintf(stderr, "%s: %s\n", outPath.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace tools
