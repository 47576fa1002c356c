// The second web server's CGI programs (shell scripts run without a shell
// in between, curl as the client) and server-side includes.

#include "core/web/Mongoose.h"
#include "webserver2nd/SecondWebServerTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <signal.h>
#include <sys/stat.h>

using namespace Tessarine::Core;
using TessTest::BodyOf;
using TessTest::ServerLog;
using TessTest::StartsWith;
using TessTest::TestServer;

namespace {

// Runs CGI scripts and server-side includes through a real server, with curl as the client. Each
// test writes its scripts or pages into the server's root, fetches them and compares the answer,
// and where the server refuses something, often its log as well. Settings such as cgi_ext are
// passed when the server is constructed. Scripts need both a "#!" line and the execute permission,
// because no shell starts them.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// False once the process is gone or only a zombie waiting for its reaper.
bool ProcessRuns(int pid)
{
    // In "123 (sh) S" the state letter sits two places after the closing parenthesis. The search
    // runs from the end because a program name may itself contain ")".
    const std::string stat = TessTest::ShellOutput("cat /proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

void WriteScript(const TestServer& server, const std::string& name, const std::string& body)
{
    server.Write(name, "#!/bin/sh\n" + body);
    // The file must exist before its mode can be set, and the owner's execute bit is what lets it
    // be started.
    std::filesystem::permissions(server.Root() + "/" + name, std::filesystem::perms::owner_all);
}

TEST(SecondWebServerCgiPeer, ScriptsRunOnlyForListedExtensions)
{
    TestServer plain;
    WriteScript(plain, "run.cgi", "echo 'Content-Type: text/plain'\necho\necho ran\n");
    // Without cgi_ext the script is a file like any other.
    EXPECT_TRUE(Contains(BodyOf(plain.Curl("/run.cgi")), "echo ran"));

    TestServer server({{"cgi_ext", ".cgi"}});
    WriteScript(server, "sub/env.cgi",
                "printf 'Content-Type: text/plain\\r\\nX-Extra: 1\\r\\n\\r\\n'\n"
                "echo \"method=$REQUEST_METHOD\"\necho \"query=$QUERY_STRING\"\necho \"pwd=$(pwd)\"\n"
                "echo \"script=$SCRIPT_NAME\"\necho \"agent=$HTTP_X_TEST_HEADER\"\necho \"proxy=${HTTP_PROXY:-none}\"\n");
    // A request header reaches the script as HTTP_ plus its name in capitals. "Proxy" would
    // therefore become HTTP_PROXY, which many programs read as their proxy setting, so it must not
    // be passed on.
    const std::string answer = server.Curl("/sub/env.cgi?a=1&b=2", "-H 'X-Test-Header: yes' -H 'Proxy: http://evil:1'");
    EXPECT_TRUE(StartsWith(answer, "HTTP/1.1 200 OK\r\n")) << answer;
    EXPECT_TRUE(Contains(answer, "X-Extra: 1\r\n"));
    const std::string body = BodyOf(answer);
    EXPECT_TRUE(Contains(body, "method=GET\n")) << body;
    EXPECT_TRUE(Contains(body, "query=a=1&b=2\n"));
    // The working directory is the script's own folder, not the root.
    EXPECT_TRUE(Contains(body, "pwd=" + server.Root() + "/sub\n"));
    EXPECT_TRUE(Contains(body, "script=/sub/env.cgi\n"));
    EXPECT_TRUE(Contains(body, "agent=yes\n"));
    EXPECT_TRUE(Contains(body, "proxy=none\n"));

    // Header lines ending in a bare \n are accepted. The script reads exactly CONTENT_LENGTH bytes
    // of standard input, 11 for "posted body".
    WriteScript(server, "echo.cgi", "printf 'Content-Type: text/plain\\n\\n'\nhead -c \"$CONTENT_LENGTH\"\n");
    EXPECT_EQ(BodyOf(server.Curl("/echo.cgi", "--data-binary 'posted body'")), "posted body");
    // With -I curl sends HEAD, which is answered with 501 for a script.
    EXPECT_EQ(server.CurlStatus("/echo.cgi", "-I"), "501");

    WriteScript(server, "status.cgi", "printf 'Status: 404\\r\\n\\r\\nnot here'\n");
    const std::string missing = server.Curl("/status.cgi");
    // The number from the Status header moves into the status line while the reason stays "OK",
    // and the header itself is still sent.
    EXPECT_TRUE(StartsWith(missing, "HTTP/1.1 404 OK\r\nStatus: 404\r\n\r\n")) << missing;
    EXPECT_EQ(BodyOf(missing), "not here");

    // Without a blank line the headers never end, so the server answers 500 and quotes the output.
    WriteScript(server, "broken.cgi", "printf 'no blank line'\n");
    const std::string broken = server.Curl("/broken.cgi");
    EXPECT_TRUE(StartsWith(broken, "HTTP/1.1 500 Internal Server Error\r\n"));
    EXPECT_TRUE(Contains(BodyOf(broken), "CGI program sent malformed HTTP headers: [no blank line]"));
}

TEST(SecondWebServerCgiPeer, ProgramsOverTheirTimeLimitAreKilledWithTheirGroup)
{
    TestServer server({{"cgi_ext", ".cgi"}, {"cgi_timeout", "1"}});
    const std::string pids = server.Folder().Disk("pids");
    // The script puts a sleep in the background, records its process number and waits. Killing the
    // script alone would leave the sleep running, so its end shows that the whole group was
    // stopped.
    WriteScript(server, "slow.cgi", "sleep 30 &\necho $! > " + pids + "\nwait\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server.CurlStatus("/slow.cgi"), "500");
    // Far below the 30 s sleep, so the one-second limit ended the request.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_TRUE(ServerLog::Contains("ran longer than 1 seconds and was stopped"));
    // An empty or missing number converts to 0, which the next check rejects before it is used as
    // a process.
    const int sleeper = std::atoi(server.Folder().Read("pids").c_str());
    ASSERT_GT(sleeper, 0);
    bool gone = false;
    // A killed process may take a moment to vanish, so this polls for up to 50 x 20 ms, or 1 s.
    for (int i = 0; i < 50 && !gone; ++i) {
        gone = !ProcessRuns(sleeper);
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(gone);
}

TEST(SecondWebServerCgiPeer, IncludesNestStayInsideTheRootAndNeverExecute)
{
    TestServer server;
    server.Folder().Write("outside.txt", "OUTSIDE");
    // Mixes a plain include, an exec, an absolute path, a climbing path and an unknown command.
    // The "|" marks separate their outputs, and the ordinary "<b>" checks that other tags are
    // copied as they are.
    server.Write("page.shtml", "<h1>a<b></h1><!--#include \"part.shtml\" -->|<!--#exec \"echo hacked\" -->|"
                               "<!--#include file=\"" + server.Folder().Disk("outside.txt") + "\" -->|"
                               "<!--#include virtual=\"../outside.txt\" -->|<!--#bogus -->end");
    server.Write("part.shtml", "[part:<!--#include virtual=\"leaf.txt\" -->]");
    server.Write("leaf.txt", "leaf");
    server.Write("self.shtml", "x<!--#include \"self.shtml\" -->");

    std::string answer = server.Curl("/page.shtml");
    EXPECT_TRUE(StartsWith(answer, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"));
    // Only the nested include produces text. The other four leave nothing, so their separators
    // stand side by side and the page still runs on to "end".
    EXPECT_EQ(BodyOf(answer), "<h1>a<b></h1>[part:leaf]||||end");
    EXPECT_TRUE(ServerLog::Contains("SSI #exec is not allowed: [<!--#exec \"echo hacked\" -->]"));
    EXPECT_TRUE(ServerLog::Contains("SSI #include outside the root refused"));
    EXPECT_TRUE(ServerLog::Contains("unknown SSI command: \"<!--#bogus -->\""));

    answer = server.Curl("/self.shtml");
    // The page itself gives one x and ten nested copies give ten more; the next level is refused,
    // which ends the recursion.
    EXPECT_EQ(BodyOf(answer), std::string(11, 'x'));
    EXPECT_TRUE(ServerLog::Contains("SSI #include level is too deep"));
}

} // namespace
