/*
 * Runs child commands without a shell and ties pipes to them. flibSpawn is where the process is
 * started: flibSystem calls it and then waits, while flibPipeStart makes a pipe, hands one end to
 * it and keeps the other. The kept end and the process id go back to the caller, who has to close
 * the one and wait for the other with flibWaitChildStatus. Failures up to the start go through
 * fail, which records an errno value as a FLIB system error.
 */
#include "sdk/fbx/components/iff/flibPipe.h"

#include "sdk/fbx/components/iff/flibSearch.h"
#include "sdk/fbx/components/iff/flibFile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Tessarine::fbx {

namespace {

bool fail(int errnoValue)
{
    flibSetSystemError(errnoValue);
    return false;
}

// The words of the command line (blank- or tab-separated); false when the
// line is refused.
bool splitCommand(const char* commandLine, std::vector<std::string>& words)
{
    if (commandLine == nullptr) return fail(EINVAL);
    std::string_view line(commandLine);
    if (line.size() > flibMaxCommandLine) return fail(ENAMETOOLONG);
    // Redirections and pipelines would need a shell, which is never used.
    if (line.find_first_of("<>|") != std::string_view::npos) return fail(EINVAL);
    size_t start = line.find_first_not_of(" \t");
    // Runs of blanks give no empty words: in "zcat  -f" the first word spans 0 to 4 and the next
    // start is found at 6.
    while (start != std::string_view::npos) {
        size_t stop = line.find_first_of(" \t", start);
        words.emplace_back(line.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start));
        start = stop == std::string_view::npos ? stop : line.find_first_not_of(" \t", stop);
    }
    if (words.empty()) return fail(EINVAL);
    return true;
}

} // namespace

pid_t flibSpawn(const char* commandLine, int inputFd, int outputFd)
{
    std::vector<std::string> words;
    if (!splitCommand(commandLine, words)) return -1;
    // The lookup cuts out its first word by the same blank and tab rule, so the directory belongs
    // to words[0]. It ends in a slash, or is empty when the word itself holds one, so plain
    // joining gives the path.
    const char* directory = flibFindCommand(commandLine);
    if (directory == nullptr) {
        fail(ENOENT);
        return -1;
    }
    std::string program = std::string(directory) + words[0];

    // The pointers lead into the strings of words, which must stay alive and unchanged until
    // posix_spawn returns. argv[0] is the word as typed, not the joined path.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        fail(ENOMEM);
        return -1;
    }
    int status = 0;
    if (inputFd >= 0 && inputFd != STDIN_FILENO)
        status = posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
    if (status == 0 && outputFd >= 0 && outputFd != STDOUT_FILENO)
        status = posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    // The child keeps only its three standard streams.
    if (status == 0) status = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The child starts with no signal blocked and SIGPIPE at its default,
    // whatever this thread's mask and dispositions are.
    posix_spawnattr_t attributes;
    // False also when an earlier step failed, so status keeps that first error and the destroy
    // below only touches initialised attributes.
    const bool haveAttributes = status == 0 && posix_spawnattr_init(&attributes) == 0;
    if (haveAttributes) {
        sigset_t none;
        sigset_t pipeSignal;
        sigemptyset(&none);
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    } else if (status == 0) {
        status = ENOMEM;
    }
    pid_t child = -1;
    // posix_spawn returns its error number instead of setting errno, so status is what fail gets.
    if (status == 0) status = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    if (haveAttributes) posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
        fail(status);
        return -1;
    }
    return child;
}

int flibWaitChildStatus(pid_t child)
{
    // For 0 or a negative id waitpid would wait for any child or a whole process group.
    if (child <= 0) return -1;
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != child) return -1;
    // Exit code 3 gives 3; an end by SIGKILL, signal 9, gives 128 + 9 = 137.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

int flibSystem(const char* commandLine)
{
    pid_t child = flibSpawn(commandLine, -1, -1);
    if (child < 0) return -1;
    // The command's own exit status is dropped: one that ends with 1 still gives 0.
    return flibWaitChildStatus(child) < 0 ? -1 : 0;
}

bool flibPipeStart(const char* commandLine, const char* mode, int feedFd, flibPipeEnd& out)
{
    out = flibPipeEnd{};
    if (mode == nullptr || mode[0] == '\0') return fail(EINVAL);
    int ends[2];
    // Both ends are close-on-exec; the dup2 in flibSpawn makes a copy without that flag for the
    // child.
    if (::pipe2(ends, O_CLOEXEC) != 0) return fail(errno);
    const bool reading = mode[0] == 'r';
    const int kept = reading ? ends[0] : ends[1];
    const int given = reading ? ends[1] : ends[0];
    pid_t child = reading ? flibSpawn(commandLine, feedFd, given) : flibSpawn(commandLine, given, feedFd);
    // Saved before the close calls, which may change errno. The given end must be closed here:
    // while this process still held the write end, reading the pipe would never reach end of file.
    int spawnErrno = errno;
    ::close(given);
    if (child < 0) {
        ::close(kept);
        return fail(spawnErrno != 0 ? spawnErrno : ECHILD);
    }
    out.fd = kept;
    out.child = child;
    return true;
}

ssize_t flibPipeWrite(int fd, const void* bytes, size_t count)
{
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // A SIGPIPE already pending stays pending for its owner.
    sigset_t pending;
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    // While blocked, a SIGPIPE raised by the write below turns pending instead of being delivered.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);

    ssize_t written;
    do {
        written = ::write(fd, bytes, count);
    } while (written < 0 && errno == EINTR);
    const int writeErrno = errno;

    // Removes the signal this write raised before the old mask comes back, since it would be
    // delivered then. The zero timeout returns at once when none is pending.
    if (written < 0 && writeErrno == EPIPE && !wasPending) {
        const timespec none{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &none) < 0 && errno == EINTR) {}
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = writeErrno;
    return written;
}

} // namespace Tessarine::fbx
