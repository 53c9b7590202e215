#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace brevola::test {

// A user id that the password database does not know: no name, no home folder.
constexpr uid_t kUnknownUser = 2147480000;

// Runs body in a child process that has become that user (only root can): what body gave, or
// nothing when the child could not become it. Failed expectations in the child are not seen:
// body says its result.
inline std::optional<bool> AsUnknownUser(const std::function<bool()>& body)
{
    constexpr int kCannot = 77;
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        passwd entry{};
        passwd* found = nullptr;
        char buffer[16384];
        const bool unknown =
            ::getpwuid_r(kUnknownUser, &entry, buffer, sizeof buffer, &found) == 0 && !found;
        const bool became = unknown && ::setgroups(0, nullptr) == 0 &&
                            ::setresgid(kUnknownUser, kUnknownUser, kUnknownUser) == 0 &&
                            ::setresuid(kUnknownUser, kUnknownUser, kUnknownUser) == 0;
        ::_exit(!became ? kCannot : body() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return std::nullopt;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannot) return std::nullopt;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace brevola::test
