/*
 * Turns a CP932 request into UTF-8 arguments, runs the dialog program as a child process and reads
 * its answer from a pipe. ShowOpenFileDialog blocks until the child's output ends and the child
 * has exited, then converts the path back to CP932. ParseFilterString produces pairs in the form
 * that the request's filters use.
 */
#include "platform/dialog/OpenFileDialog.h"

#include "platform/text/ShiftJis.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform {

std::vector<std::pair<std::string, std::string>> ParseFilterString(const char* filter)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    if (filter == nullptr)
        return pairs;
    // Pairs of NUL-terminated strings, the list closed by an empty one.
    while (*filter != '\0') {
        std::string description = filter;
        filter += description.size() + 1;
        // A description with no patterns after it ends the list and is dropped:
        // "Text\0*.txt\0All\0\0" gives one pair.
        if (*filter == '\0')
            break;
        std::string patterns = filter;
        filter += patterns.size() + 1;
        pairs.emplace_back(std::move(description), std::move(patterns));
    }
    return pairs;
}

std::vector<std::string> OpenFileDialogArguments(const OpenFileRequest& request)
{
    std::vector<std::string> args{"--file-selection"};
    if (!request.title.empty())
        args.push_back("--title=" + sjis::ToUtf8Lossy(request.title));
    if (!request.startFolder.empty()) {
        std::string folder = sjis::ToUtf8Lossy(sjis::ReplaceChar(request.startFolder, '\\', '/'));
        // The trailing slash makes the dialog open inside the folder instead of selecting it
        // within its parent.
        if (folder.back() != '/')
            folder.push_back('/');
        args.push_back("--filename=" + folder);
    }
    for (const auto& [description, patterns] : request.filters) {
        // zenity separates patterns by blanks; Windows by ';'.
        std::string list = sjis::ToUtf8Lossy(patterns);
        // In UTF-8 a ';' byte is never part of a longer character, so bytes can be replaced
        // singly: "*.txt;*.csv" becomes "*.txt *.csv".
        for (char& c : list)
            if (c == ';')
                c = ' ';
        args.push_back("--file-filter=" + sjis::ToUtf8Lossy(description) + " | " + list);
    }
    return args;
}

std::optional<std::string> ShowOpenFileDialog(const OpenFileRequest& request)
{
    const char* program = std::getenv("MORIHA2_FILE_DIALOG");
    if (program == nullptr || *program == '\0')
        program = "zenity";

    std::vector<std::string> args = OpenFileDialogArguments(request);
    // These pointers lead into args and program, so args must stay unchanged until the spawn. The
    // closing null marks the end of the list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or the read loop would never see end of file.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return std::nullopt;
    }

    std::string chosen;
    char buf[512];
    for (;;) {
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n > 0) {
            chosen.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Cancelling makes zenity exit with a nonzero status; death by a signal is likewise taken as
    // no choice.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r'))
        chosen.pop_back();
    if (chosen.empty())
        return std::nullopt;
    return sjis::FromUtf8(chosen);
}

} // namespace platform
