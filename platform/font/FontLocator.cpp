#include "platform/font/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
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
