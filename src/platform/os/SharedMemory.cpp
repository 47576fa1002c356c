/*
 * Wraps named shared memory, named semaphores and a child process, the pieces two processes need
 * to work side by side. One side creates a memory block or semaphore under a name and the other
 * opens it by the same name; only the creator removes the name on Close. Create, Open and Start
 * first let go of what the object held, and report failure by returning false with an errno value
 * in the optional error slot.
 */
#include "platform/os/SharedMemory.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <semaphore.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Tessarine::Platform {

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// POSIX names for shared objects start with a slash: "frame" becomes "/frame".
std::string SystemName(const std::string& name) { return "/" + name; }

void SetError(int* error, int value)
{
    if (error) *error = value;
}

} // namespace

bool SharedMemory::Create(const std::string& name, size_t size, int* error)
{
    Close();
    const std::string path = SystemName(name);
    // O_EXCL makes an existing name an error, so ownership, and with it the right to unlink, goes
    // only to the call that made the object.
    const int fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
    if (fd < 0) {
        SetError(error, errno);
        return false;
    }
    // The umask may only narrow the mode; make it exactly owner-only.
    if (fchmod(fd, kOwnerOnly) != 0 || size == 0 || ftruncate(fd, off_t(size)) != 0) {
        // A zero size sets no errno of its own, so EINVAL is given for it.
        SetError(error, size == 0 ? EINVAL : errno);
        close(fd);
        shm_unlink(path.c_str());
        return false;
    }
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // Saved at once, since the close that follows may overwrite errno. The mapping stays valid
    // without the descriptor.
    const int mapError = errno;
    close(fd);
    if (data == MAP_FAILED) {
        SetError(error, mapError);
        shm_unlink(path.c_str());
        return false;
    }
    m_name = path;
    m_data = static_cast<uint8_t*>(data);
    m_size = size;
    m_owner = true;
    return true;
}

bool SharedMemory::Open(const std::string& name, int* error)
{
    Close();
    const std::string path = SystemName(name);
    const int fd = shm_open(path.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) {
        SetError(error, errno);
        return false;
    }
    struct stat info = {};
    if (fstat(fd, &info) != 0 || info.st_size <= 0) {
        SetError(error, info.st_size <= 0 ? EINVAL : errno);
        close(fd);
        return false;
    }
    // The length comes from the object itself, so the opener need not know the size the creator
    // chose.
    void* data = mmap(nullptr, size_t(info.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    const int mapError = errno;
    close(fd);
    if (data == MAP_FAILED) {
        SetError(error, mapError);
        return false;
    }
    m_name = path;
    m_data = static_cast<uint8_t*>(data);
    m_size = size_t(info.st_size);
    m_owner = false;
    return true;
}

void SharedMemory::Close()
{
    if (m_data) munmap(m_data, m_size);
    // Unlinking removes just the name: processes that have the memory mapped keep it until they
    // unmap, but nobody can open it by name any more.
    if (m_owner) shm_unlink(m_name.c_str());
    m_data = nullptr;
    m_size = 0;
    m_owner = false;
    m_name.clear();
}

bool NamedSemaphore::Create(const std::string& name, int* error)
{
    Close();
    const std::string path = SystemName(name);
    // Starts at a count of zero, so the first Wait blocks until someone posts.
    sem_t* semaphore = sem_open(path.c_str(), O_CREAT | O_EXCL, kOwnerOnly, 0u);
    if (semaphore == SEM_FAILED) {
        SetError(error, errno);
        return false;
    }
    m_name = path;
    m_semaphore = semaphore;
    m_owner = true;
    return true;
}

bool NamedSemaphore::Open(const std::string& name, int* error)
{
    Close();
    const std::string path = SystemName(name);
    sem_t* semaphore = sem_open(path.c_str(), 0);
    if (semaphore == SEM_FAILED) {
        SetError(error, errno);
        return false;
    }
    m_name = path;
    m_semaphore = semaphore;
    m_owner = false;
    return true;
}

void NamedSemaphore::Close()
{
    if (m_semaphore) sem_close(static_cast<sem_t*>(m_semaphore));
    if (m_owner) sem_unlink(m_name.c_str());
    m_semaphore = nullptr;
    m_owner = false;
    m_name.clear();
}

bool NamedSemaphore::Post()
{
    return m_semaphore && sem_post(static_cast<sem_t*>(m_semaphore)) == 0;
}

bool NamedSemaphore::Wait(uint32_t milliseconds)
{
    if (!m_semaphore) return false;
    timespec until = {};
    // sem_timedwait takes an absolute time on the realtime clock, not a duration.
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += time_t(milliseconds / 1000);
    until.tv_nsec += long(milliseconds % 1000) * 1000000L;
    // Nanoseconds must stay below one second. Waiting 2500 ms from 10.7 s gives 12 s and
    // 1,200,000,000 ns, carried over to 13 s and 200,000,000 ns.
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    for (;;) {
        if (sem_timedwait(static_cast<sem_t*>(m_semaphore), &until) == 0) return true;
        // A signal handler may interrupt the wait; it resumes with the same deadline, so
        // interruptions do not lengthen it.
        if (errno != EINTR) return false;
    }
}

void NamedSemaphore::Drain()
{
    if (!m_semaphore) return;
    // Takes posts without blocking until the count is zero, so that a later Wait answers to a new
    // post rather than a stale one.
    while (sem_trywait(static_cast<sem_t*>(m_semaphore)) == 0) {}
}

bool ChildProcess::Start(const std::string& program, const std::string& argument, int* error)
{
    End();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn returns its error code directly instead of through errno. The program is taken
    // as a path, with no PATH search, and the child inherits this environment.
    const int result = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (result != 0) {
        SetError(error, result);
        return false;
    }
    m_pid = pid;
    return true;
}

// Polls every 5 ms, looking at least once even with a zero timeout. True means the child is gone
// and its pid forgotten, so a further call answers false.
bool ChildProcess::Wait(uint32_t milliseconds, int* exitCode)
{
    if (m_pid <= 0) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid || (done < 0 && errno != EINTR)) {
            // An exit code exists only after a normal exit; a child ended by a signal, or one
            // waitpid can no longer report on, gives -1.
            if (exitCode) *exitCode = done == m_pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            m_pid = 0;
            return true;
        }
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ChildProcess::End()
{
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    // One second is allowed for an orderly end. After SIGKILL, which cannot be caught, the
    // blocking waitpid reaps the child so no zombie stays behind.
    if (Wait(1000, nullptr)) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = 0;
}

} // namespace Tessarine::Platform
