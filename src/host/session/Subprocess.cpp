/*
 * Starts a program with its output and error streams tied to two pipes, gathers both until they
 * close, then waits for the exit status. run() reports failure through its Result, while output()
 * builds on it and turns anything but status 0 into a HostError.
 */
#include "host/session/Subprocess.h"

#include "host/session/HostError.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace host {

namespace {

void closeBoth(int pipe[2]) {
    if (pipe[0] >= 0) close(pipe[0]);
    if (pipe[1] >= 0) close(pipe[1]);
}

}  // namespace

Subprocess::Result Subprocess::run(const std::vector<std::string>& argv, const std::string& directory) {
    Result result;
    if (argv.empty()) return result;
    // -1 marks an end that was never opened, so closeBoth() can skip it when the second pipe
    // fails.
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    // Close-on-exec keeps the pipe's own descriptors out of the program; the copies that dup2
    // makes as 1 and 2 stay open in it.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        closeBoth(out);
        closeBoth(err);
        result.err = std::string("cannot make a pipe: ") + std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so the message below uses that and not errno.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The writing ends must be closed here, or the reads below would never see the end of the
    // output.
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        result.err = "cannot run " + argv[0] + ": " + std::strerror(spawned);
        return result;
    }
    // Both pipes are read as they fill, so a program that writes much to one never blocks.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up is read too: bytes may still be in the pipe, and only a read of 0 shows
            // that it is drained.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll() skips negative descriptors, so the other pipe can go on alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // A program ended by a signal has no exit status and gives -1, which output() leaves out of
    // its message.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string Subprocess::output(const std::vector<std::string>& argv, const std::string& directory) {
    Result result = run(argv, directory);
    if (result.ok()) return std::move(result.out);
    std::string words = result.err;
    while (!words.empty() && (words.back() == '\n' || words.back() == ' ')) words.pop_back();
    throw HostError(argv.front() + " failed" +
                    (result.status > 0 ? " (status " + std::to_string(result.status) + ")" : "") +
                    (words.empty() ? std::string() : ": " + words));
}

}  // namespace host
