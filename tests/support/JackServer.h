#pragma once
// Test helper: a JACK server on the dummy backend (no sound card, no ALSA
// sequencer needed) under a name of its own, so tests running side by side
// never share one; JACK_DEFAULT_SERVER points this process's clients at it
// while the helper lives. The server is ended (by its process id) when the
// helper goes.

#include "support/ScopedEnv.h"

#include <jack/jack.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace TessTest {

class JackServer {
public:
    // The jackd program, or empty when it is not installed.
    static std::string FindJackd()
    {
        for (const char* path : {"/usr/bin/jackd", "/usr/local/bin/jackd"})
            if (::access(path, X_OK) == 0) return path;
        return std::string();
    }

    // Starts jackd and waits (up to 10 s) until a client can connect.
    explicit JackServer(const std::string& tag)
    {
        m_name = "tess-" + tag + "-" + std::to_string(::getpid());
        const std::string jackd = FindJackd();
        if (jackd.empty()) return;
        m_env = std::make_unique<ScopedEnv>("JACK_DEFAULT_SERVER", m_name.c_str());
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string name = m_name;
        // A long client time-out: on a busy machine the server can take
        // more than its default half second to answer a client opening.
        char* argv[] = {const_cast<char*>("jackd"), const_cast<char*>("-n"), name.data(), const_cast<char*>("-r"),
                        const_cast<char*>("-t"), const_cast<char*>("10000"), const_cast<char*>("-d"),
                        const_cast<char*>("dummy"), nullptr};
        if (posix_spawn(&m_pid, jackd.c_str(), &actions, nullptr, argv, environ) != 0) m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; m_pid > 0 && i < 200 && !m_ready; ++i) {
            jack_status_t status{};
            if (jack_client_t* client = jack_client_open("tess-probe", JackNoStartServer, &status)) {
                jack_client_close(client);
                m_ready = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    }
    ~JackServer()
    {
        if (m_pid > 0) {
            // The client library's threads of clients just closed wind down
            // first: a server that goes under them has crashed them.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    bool IsReady() const { return m_ready; }
    const std::string& GetName() const { return m_name; }

private:
    std::string m_name;
    std::unique_ptr<ScopedEnv> m_env;
    pid_t m_pid = 0;
    bool m_ready = false;
};

} // namespace TessTest
