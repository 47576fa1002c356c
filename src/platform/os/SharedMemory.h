#pragma once
// Named shared memory, named semaphores and a child process, for handing
// frames to another program. Names are plain words ("OrvaneVideoProcess0");
// the system's name space prefix is added here. What this process creates is
// owner-only (mode 0600), is refused when the name is already taken, and is
// removed from the name space again when closed, so no other user can open,
// plant or keep the objects. Waits are always bounded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace Tessarine::Platform {

class SharedMemory {
public:
    SharedMemory() = default;
    ~SharedMemory() { Close(); }
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // Makes a new block of the size (read and write) and maps all of it.
    // False with the system's error number in *error; nothing is kept then.
    bool Create(const std::string& name, size_t size, int* error);
    // Opens and maps an existing block (its size is the object's).
    bool Open(const std::string& name, int* error);
    // Unmaps; the creator also removes the name.
    void Close();

    bool IsOpen() const { return m_data != nullptr; }
    uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    std::string m_name;
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    bool m_owner = false;
};

class NamedSemaphore {
public:
    NamedSemaphore() = default;
    ~NamedSemaphore() { Close(); }
    NamedSemaphore(const NamedSemaphore&) = delete;
    NamedSemaphore& operator=(const NamedSemaphore&) = delete;

    // A new semaphore with count 0; false with the error number in *error.
    bool Create(const std::string& name, int* error);
    bool Open(const std::string& name, int* error);
    void Close();

    bool IsOpen() const { return m_semaphore != nullptr; }
    bool Post();
    // Takes one post, waiting at most the time; false on time-out or failure.
    bool Wait(uint32_t milliseconds);
    // Takes every pending post without waiting.
    void Drain();

private:
    std::string m_name;
    void* m_semaphore = nullptr;
    bool m_owner = false;
};

// A program started with one argument, its standard streams inherited.
class ChildProcess {
public:
    ChildProcess() = default;
    // A process still running is ended (see End).
    ~ChildProcess() { End(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False with the error number in *error when the program cannot be run.
    bool Start(const std::string& program, const std::string& argument, int* error);
    bool IsRunning() const { return m_pid > 0; }
    // Waits at most the time for the process to end; true when it ended
    // (its exit code in *exitCode, -1 when it did not exit normally).
    bool Wait(uint32_t milliseconds, int* exitCode);
    // Asks a running process to stop, kills it when it has not within a
    // second, and collects it.
    void End();

private:
    pid_t m_pid = 0;
};

} // namespace Tessarine::Platform
