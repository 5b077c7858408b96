#include "platform/font/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <tuple>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

namespace {

bool HasFamily(FcPattern* pattern, const char* family)
{
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i)
        if (std::strcmp(reinterpret_cast<const char*>(value), family) == 0)
            return true;
    return false;
}

std::string FileOf(FcPattern* pattern)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file)
        return {};
    return reinterpret_cast<const char*>(file);
}

// A configuration of our own for each lookup, freed afterwards, rather
// than fontconfig's process-wide one that lives until exit.
class Config {
public:
    Config() : m_config(FcInitLoadConfigAndFonts()) {}
    ~Config()
    {
        if (m_config)
            FcConfigDestroy(m_config);
    }
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;
    FcConfig* Get() const { return m_config; }

private:
    FcConfig* m_config;
};

std::string FirstJapaneseFont(FcConfig* config)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, static_cast<char*>(nullptr));
    FcFontSet* set = FcFontList(config, pattern, objects);
    std::vector<std::string> files;
    if (set)
        for (int i = 0; i < set->nfont; ++i)
            if (std::string f = FileOf(set->fonts[i]); !f.empty())
                files.push_back(std::move(f));
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (files.empty())
        return {};
    return *std::min_element(files.begin(), files.end());
}

} // namespace

namespace {

std::string FileByFamily(FcConfig* config, const char* family)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file;
    if (match && HasFamily(match, family))
        file = FileOf(match);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

} // namespace

std::string FindFontFileByFamily(const char* family)
{
    Config config;
    return config.Get() ? FileByFamily(config.Get(), family) : std::string();
}

std::string FindJapaneseFontFile()
{
    Config config;
    std::string file;
    if (config.Get()) {
        file = FileByFamily(config.Get(), "IPAGothic");
        if (file.empty())
            file = FirstJapaneseFont(config.Get());
    }
    if (file.empty())
        std::fputs("platform: no Japanese font found (install fonts-ipafont-gothic)\n", stderr);
    return file;
}

} // namespace platform

#include "platform/font/FreeTypeGlyphSource.h"
#include "platform/text/ShiftJis.h"

namespace platform {

std::vector<FreeTypeGlyphSource::Face> ListJapaneseFaces()
{
    std::vector<FreeTypeGlyphSource::Face> faces;
    const std::string alias = FindJapaneseFontFile();
    if (alias.empty())
        return faces;
    // "ＭＳ ゴシック" in CP932.
    faces.push_back({"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", alias, 0});

    Config config;
    if (!config.Get())
        return faces;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja:outline=true"));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, static_cast<char*>(nullptr));
    FcFontSet* set = FcFontList(config.Get(), pattern, objects);
    std::vector<FreeTypeGlyphSource::Face> listed;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !family)
                continue;
            const std::string file = FileOf(set->fonts[i]);
            int index = 0;
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            const auto name = sjis::FromUtf8(reinterpret_cast<const char*>(family));
            if (!name || name->empty() || (*name)[0] == '@' || file.empty())
                continue;
            listed.push_back({*name, file, index});
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // By name, then file, so the list (and the formatter's indexes) are the
    // same on every run; one entry per name.
    std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
        return std::tie(a.name, a.file, a.index) < std::tie(b.name, b.file, b.index);
    });
    for (auto& face : listed)
        if (faces.back().name != face.name && faces.front().name != face.name)
            faces.push_back(std::move(face));
    return faces;
}

} // namespace platform
