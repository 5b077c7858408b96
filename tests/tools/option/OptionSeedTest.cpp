// The settings file of a returning player, read back by the game's own
// reader: the defaults, the globals given, and names refused before
// anything is written.
#include "game/runtime/save/SystemDataFile.h"
#include "tools/option/OptionSeed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A folder that lasts as long as the object. Its name depends on the process id alone, so test
// processes running side by side stay apart, but two objects alive at once in one process would
// share and delete the same folder.
struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("moriha2-option-" + std::to_string(::getpid()));
    TempFolder()
    {
        // Clears what an aborted run with the same process id may have left, which would otherwise
        // pass for a file written by the test.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
};

TEST(OptionSeed, TheGameReadsTheGlobalsAndTheDefaultSettings)
{
    TempFolder folder;
    std::string error;
    const std::vector<tools::GlobalValue> globals = {{"g_clear", 1}, {"g_Prologue-ED", 1}, {"G_other", -3}};
    ASSERT_TRUE(tools::WriteOptionSeed(folder.path.string(), globals, &error)) << error;
    // The folder starts empty, so the writer has to make sys itself.
    std::ifstream in(folder.path / "sys" / "option.dat", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), SystemDataFile::FileSize(3, 0));
    SystemData data;
    std::string why;
    ASSERT_TRUE(SystemDataFile::Read(bytes.data(), bytes.size(), data, why)) << why;
    ASSERT_EQ(data.numbers.size(), 3u);
    EXPECT_STREQ(data.numbers[0].name, "g_clear");
    EXPECT_EQ(data.numbers[0].value, 1);
    EXPECT_STREQ(data.numbers[1].name, "g_Prologue-ED");
    EXPECT_EQ(data.numbers[2].value, -3);
    SettingsBlock defaults;
    defaults.SetDefaults();
    for (int i = 0; i < SettingsBlock::kWordCount; ++i)
        EXPECT_EQ(data.settings[i], defaults[i]) << "word " << i;
}

TEST(OptionSeed, NamesThatAreNoGlobalsOrDoNotFitAreRefused)
{
    // The first name lacks the g_ prefix, the second is 2 + 30 = 32 characters long. Each is given
    // after a good global, so a writer that stored entries as it checked them would leave a file
    // behind and fail the last check.
    for (const std::string& name : {std::string("scene_no"), std::string("g_") + std::string(30, 'x')}) {
        TempFolder folder;
        std::string error;
        EXPECT_FALSE(tools::WriteOptionSeed(folder.path.string(), {{"g_clear", 1}, {name, 1}}, &error)) << name;
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(fs::exists(folder.path / "sys" / "option.dat")) << name;
    }
}

TEST(OptionSeed, AFolderThatIsNoInstallationIsRefusedAndNotMade)
{
    // The parent exists, so making the missing folder would succeed if it were tried.
    TempFolder folder;
    const fs::path missing = folder.path / "missing";
    std::string error;
    EXPECT_FALSE(tools::WriteOptionSeed(missing.string(), {{"g_clear", 1}}, &error));
    EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(missing));
}

TEST(OptionSeed, TheCommandRefusesBadArgumentsWithoutWriting)
{
    TempFolder folder;
    const std::string to = folder.path.string();
    // The cases share one folder because none of them may write to it. The last one has a complete
    // assignment before the dangling option, so the arguments must be checked to the end before a
    // file is written.
    const std::vector<std::vector<std::string>> cases = {
        {"g_clear=1"},                          // no folder
        {"--to"},                               // a folder option without its folder
        {"--to", to, "g_clear"},                // no value
        {"--to", to, "=1"},                     // no name
        {"--to", to, "g_clear="},               // an empty value
        {"--to", to, "g_clear=1x"},             // not a number
        {"--to", to, "g_clear=99999999999"},    // too large for a value
        {"--to", to, "g_clear=1", "--to"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> words = {"moriha2-option"};
        words.insert(words.end(), args.begin(), args.end());
        // The pointers lead into the strings of words, which must not grow or change from here on.
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        EXPECT_EQ(tools::RunOptionCommand(static_cast<int>(argv.size()), argv.data()), 2) << words.back();
        EXPECT_FALSE(fs::exists(folder.path / "sys" / "option.dat")) << words.back();
    }
    // A folder that is missing is a failure too, not a usage error.
    std::string missing = (folder.path / "missing").string(), name = "g_clear=1";
    std::string program = "moriha2-option", option = "--to";
    char* argv[] = {program.data(), option.data(), missing.data(), name.data()};
    // Status 1 instead of 2: the arguments are well formed and the failure lies in the folder.
    EXPECT_EQ(tools::RunOptionCommand(4, argv), 1);
    EXPECT_FALSE(fs::exists(missing));
}

} // namespace
