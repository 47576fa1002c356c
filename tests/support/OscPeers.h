#pragma once
// Test helpers for OSC over UDP on loopback: a free port, raw datagrams,
// and liblo's oscdump listening on a port of its own with its lines in a
// file (ended by its process id when the helper goes).

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace TessTest {

// A UDP port nobody uses right now (the system's pick).
inline int FreeUdpPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

inline void SendUdpDatagram(int port, const std::string& bytes)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::close(fd);
}

class OscdumpProcess {
public:
    // Listens on a free port; one line per message into the output file.
    explicit OscdumpProcess(const std::string& output) : m_output(output)
    {
        m_port = FreeUdpPort();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string port = std::to_string(m_port);
        char* argv[] = {const_cast<char*>("oscdump"), const_cast<char*>("-L"), port.data(), nullptr};
        if (posix_spawnp(&m_pid, "oscdump", &actions, nullptr, argv, environ) != 0) m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~OscdumpProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    OscdumpProcess(const OscdumpProcess&) = delete;
    OscdumpProcess& operator=(const OscdumpProcess&) = delete;

    int Port() const { return m_port; }
    bool IsRunning() const { return m_pid > 0; }
    // What oscdump has written so far.
    std::string Lines() const
    {
        std::ifstream in(m_output);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Waits (up to 5 s) until the text shows in its output.
    bool WaitFor(const std::string& text) const
    {
        for (int i = 0; i < 250; ++i) {
            if (Lines().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // oscdump is listening once a datagram sent to it shows.
    bool WaitUntilListening() const
    {
        for (int i = 0; i < 250; ++i) {
            SendUdpDatagram(m_port, std::string("/ready\0\0,\0\0\0", 12));
            if (Lines().find("/ready") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    std::string m_output;
    pid_t m_pid = 0;
    int m_port = 0;
};

} // namespace TessTest
