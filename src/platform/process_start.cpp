#include "platform/process_start.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

extern char** environ;

namespace platform {

std::vector<std::string> CommandLine_Split(const char* commandLine) {
    std::vector<std::string> tokens;
    if (!commandLine) return tokens;
    const auto* p = reinterpret_cast<const unsigned char*>(commandLine);
    auto separator = [](unsigned char c) { return c >= 1 && c <= 32; };
    while (*p) {
        while (separator(*p)) ++p;
        if (!*p) break;
        std::string token;
        bool quoted = false;
        for (; *p && (quoted || !separator(*p)); ++p) {
            if (*p == '"') {
                quoted = !quoted;
            } else {
                token += static_cast<char>(*p);
            }
        }
        tokens.push_back(token);
    }
    return tokens;
}

uint32_t Process_Start(const char* commandLine, const char* workingFolder, int* pid) {
    *pid = -1;
    std::vector<std::string> tokens = CommandLine_Split(commandLine);
    if (tokens.empty()) return EINVAL;
    std::vector<char*> argv;
    for (std::string& token : tokens) argv.push_back(token.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (workingFolder && *workingFolder) posix_spawn_file_actions_addchdir_np(&actions, workingFolder);
    pid_t child = -1;
    const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return static_cast<uint32_t>(error);
    *pid = child;
    return 0;
}

bool Process_HasEnded(int pid, int* exitCode) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done < 0 && errno == ECHILD) { // not ours, or already reaped
        *exitCode = -1;
        return true;
    }
    if (done != pid) return false;
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

std::string Process_ExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string Process_CurrentDirectory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

} // namespace platform
