#pragma once
// Test helper: the Python NatNet server of tests/tools (natnet_server.py)
// run in the background on loopback with ports of its own choosing, killed
// by its process ID when the helper goes.

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace TessTest {

class NatNetServer {
public:
    // Starts the server with the extra options. Started() waits (at most ten
    // seconds) until it has written its ports, so servers made one after
    // the other start side by side.
    explicit NatNetServer(const std::string& options = "")
    {
        const std::string script = TessTest::SourceDir() + "/tests/tools/natnet_server.py";
        const std::string command = "python3 " + ShellQuote(script) + " --port-file " +
                                    ShellQuote(m_folder.Disk("ports")) + " --lifetime 120 " + options +
                                    " >/dev/null 2>&1 & echo $!";
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            if (std::fscanf(pipe, "%d", &m_pid) != 1) m_pid = 0;
            ::pclose(pipe);
        }
    }
    ~NatNetServer()
    {
        if (m_pid > 0) ::kill(m_pid, SIGTERM);
    }
    NatNetServer(const NatNetServer&) = delete;
    NatNetServer& operator=(const NatNetServer&) = delete;

    bool Started()
    {
        for (int i = 0; i < 200 && !m_started && m_pid > 0; ++i) {
            if (m_folder.Exists("ports"))
                m_started = std::sscanf(m_folder.Read("ports").c_str(), "%d %d", &m_commandPort, &m_dataPort) == 2;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return m_started;
    }
    // Both 0 until Started().
    int CommandPort() const { return m_commandPort; }
    int DataPort() const { return m_dataPort; }

private:
    TempFolder m_folder;
    int m_pid = 0;
    bool m_started = false;
    int m_commandPort = 0;
    int m_dataPort = 0;
};

} // namespace TessTest
