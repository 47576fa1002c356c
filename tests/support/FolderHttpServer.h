#pragma once
// Test helper: Python's HTTP server on a free loopback port, serving a
// folder of a temporary folder while it lives (it stops by itself after two
// minutes should the test not end it).

#include "support/Shell.h"
#include "support/TempFolder.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

namespace TessTest {

class FolderHttpServer {
public:
    FolderHttpServer(const TempFolder& folder, const std::string& served) : m_folder(folder)
    {
        folder.Write("server.py", "import http.server, os, sys, threading\n"
                                  "os.chdir(sys.argv[1])\n"
                                  "class H(http.server.SimpleHTTPRequestHandler):\n"
                                  "    def log_message(self, *a): pass\n"
                                  "s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)\n"
                                  "threading.Timer(120, s.shutdown).start()\n"
                                  "open(sys.argv[2] + '.tmp', 'w').write(str(s.server_address[1]))\n"
                                  "os.rename(sys.argv[2] + '.tmp', sys.argv[2])\n"
                                  "s.serve_forever()\n");
        const std::string command = "python3 " + ShellQuote(folder.Disk("server.py")) + " " +
                                    ShellQuote(folder.Disk(served)) + " " + ShellQuote(folder.Disk("port")) +
                                    " >/dev/null 2>&1 & echo $!";
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            if (std::fscanf(pipe, "%d", &m_pid) != 1) m_pid = 0;
            ::pclose(pipe);
        }
        for (int i = 0; i < 1200 && !folder.Exists("port"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~FolderHttpServer()
    {
        if (m_pid > 0) ::kill(m_pid, SIGTERM);
    }
    FolderHttpServer(const FolderHttpServer&) = delete;
    FolderHttpServer& operator=(const FolderHttpServer&) = delete;

    // "http://127.0.0.1:<port>", empty when the server did not start.
    std::string Base() const { return m_folder.Exists("port") ? "http://127.0.0.1:" + m_folder.Read("port") : ""; }

private:
    const TempFolder& m_folder;
    int m_pid = 0;
};

} // namespace TessTest
