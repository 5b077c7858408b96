// Start-up time of the real program, from the process's start to its first
// title frame: moriha2 run headless (SDL's dummy video and audio drivers)
// over an installation of the sample game laid out beforehand. The program
// has no signal of its own for that moment, so the benchmark watches for
// what the title does in its first frame: it opens its logo movie
// (movie/quill.bmp), which nothing opens earlier. The frame is presented
// right after that step. The process is then ended by a termination
// signal (through its normal tail), outside the measured time.
#include "tools/install/Installer.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

double Seconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Waits (at most timeoutMs) for the file named name in the watched folder
// to be opened; whether it was.
bool AwaitOpen(int watch, const char* name, int timeoutMs)
{
    const double end = Seconds() + timeoutMs / 1000.0;
    alignas(inotify_event) char buffer[4096];
    while (Seconds() < end) {
        pollfd fd{watch, POLLIN, 0};
        if (poll(&fd, 1, 50) <= 0)
            continue;
        const ssize_t got = read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; got > 0 && at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((event->mask & IN_OPEN) && event->len > 0 && std::string(event->name) == name)
                return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return false;
}

void BM_ProgramStartToFirstTitleFrame(benchmark::State& state)
{
    char pattern[] = "/tmp/moriha2-startup-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path folder = pattern;
    tools::InstallOptions install;
    install.sampleDir = MORIHA2_SAMPLE_DIR;
    install.targetDir = (folder / "game").string();
    install.registryFile = (folder / "MORIHA2.reg").string();
    std::string error;
    if (!tools::InstallSample(install, &error)) {
        state.SkipWithError(error.c_str());
        fs::remove_all(folder);
        return;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("MORIHA2_REGISTRY", install.registryFile.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    const std::string program = std::string(MORIHA2_BIN_DIR) + "/moriha2";

    for (auto _ : state) {
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch < 0 || inotify_add_watch(watch, (folder / "game" / "movie").c_str(), IN_OPEN) < 0) {
            if (watch >= 0)
                close(watch);
            state.SkipWithError("the movie folder cannot be watched");
            break;
        }
        const double start = Seconds();
        const pid_t child = fork();
        if (child == 0) {
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const bool opened = child > 0 && AwaitOpen(watch, "quill.bmp", 10000);
        state.SetIterationTime(Seconds() - start);
        close(watch);
        if (child > 0) {
            kill(child, SIGTERM);
            int status = 0;
            waitpid(child, &status, 0);
        }
        if (!opened) {
            state.SkipWithError("the title never opened its logo movie");
            break;
        }
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_ProgramStartToFirstTitleFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
