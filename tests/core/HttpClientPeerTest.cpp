// The HTTP client against Python's http.server on loopback, plain and over
// TLS with a certificate made by openssl for 127.0.0.1.

#include "core/system/HttpClient.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

using namespace Tessarine::Core;

namespace {

// Runs one Python server process for the whole suite. The suite set-up fills s_http only when the
// certificate, the server start and the port file have all worked; otherwise it stays empty and
// SetUp skips the test. The checks are member functions so that they can share the addresses and
// the folder.
class HttpClientPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_root = std::make_unique<TessTest::TempFolder>();
        const std::string cert = s_root->Disk("cert.pem");
        const std::string key = s_root->Disk("key.pem");
        // The address is listed as an IP entry in subjectAltName because that is where TLS clients
        // look when the URL holds an IP address. The certificate is self-signed, so the same file
        // can later serve as the client's CA file.
        if (TessTest::ShellStatus("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
                                  " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
                                  TessTest::ShellQuote(key) + " -out " + TessTest::ShellQuote(cert)) != 0)
            return;
        // The shell puts the server in the background and prints its process id. The server's own
        // output is sent away so that the pipe carries nothing but that number.
        const std::string command = "python3 -S "
                                    + TessTest::ShellQuote(TessTest::TestDataDir() + "/http/peer_server.py") + " "
                                    + TessTest::ShellQuote(s_root->Disk("port")) + " " + TessTest::ShellQuote(cert)
                                    + " " + TessTest::ShellQuote(key) + " >/dev/null 2>&1 & echo $!";
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            if (std::fscanf(pipe, "%d", &s_pid) != 1) s_pid = 0;
            ::pclose(pipe);
        }
        // Waits up to 400 × 25 ms = 10 s for the server to write its port file.
        for (int i = 0; i < 400 && !s_root->Exists("port"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        int plain = 0, secure = 0;
        // Both ports have to parse before either address is set.
        if (s_root->Exists("port") && std::sscanf(s_root->Read("port").c_str(), "%d %d", &plain, &secure) == 2) {
            s_http = "http://127.0.0.1:" + std::to_string(plain);
            s_https = "https://127.0.0.1:" + std::to_string(secure);
        }
    }
    static void TearDownTestSuite()
    {
        // The test for a positive id matters: kill with 0 would signal the test's own process
        // group. The server is told to stop before the folder with its files is let go.
        if (s_pid > 0) ::kill(s_pid, SIGTERM);
        s_root.reset();
    }
    void SetUp() override
    {
        if (s_http.empty()) GTEST_SKIP() << "the loopback servers did not start (python3, openssl)";
    }

    // A field of the server's view of a request, from /echo: "method",
    // "auth", "type" or "body".
    static std::string Field(const std::string& echo, const std::string& name)
    {
        // The first blank line separates the fields from the body, and the body may itself contain
        // blank lines.
        const size_t split = echo.find("\n\n");
        if (split == std::string::npos) return "<no echo>";
        if (name == "body") return echo.substr(split + 2);
        // The newline put in front lets the first field match like the others, and the search
        // stops before the body, so body text cannot pass for a field. It also shifts positions by
        // one, so the match index is where the name starts in echo. For "method: GET" line is 0
        // and start is 0 + 6 + 2 = 8, the G.
        const size_t line = ("\n" + echo.substr(0, split + 1)).find("\n" + name + ": ");
        if (line == std::string::npos) return "<missing>";
        const size_t start = line + name.size() + 2;
        return echo.substr(start, echo.find('\n', start) - start);
    }
    static std::string Field(const HttpClient& http, const std::string& name) { return Field(http.GetResponse(), name); }
    int Requests(HttpClient& http)
    {
        // The request for the count is itself counted, so two calls with no traffic between them
        // differ by 1. EXPECT is used because ASSERT cannot return from a function with a result.
        EXPECT_TRUE(http.Get(s_http + "/count"));
        return std::stoi(http.GetResponse());
    }

    // These return void so that ASSERT can leave them early; a failed ASSERT ends just that
    // function and the test goes on with the next one.
    void PostThenGetAndTheSignedHeader();
    void PostFileSendsItsParts();
    void FilesAndRedirects();
    void TlsTrustsOnlyTheGivenCertificate();

    static inline std::unique_ptr<TessTest::TempFolder> s_root;
    static inline int s_pid = 0;
    static inline std::string s_http, s_https;
};

void HttpClientPeerTest::PostThenGetAndTheSignedHeader()
{
    HttpClient http;
    ASSERT_TRUE(http.Post(s_http + "/echo", "a=1&b=two words"));
    EXPECT_EQ(Field(http, "method"), "POST");
    EXPECT_EQ(Field(http, "body"), "a=1&b=two words");
    EXPECT_EQ(Field(http, "auth"), ""); // no credentials, no header

    // After a POST the same client sends a GET again.
    ASSERT_TRUE(http.Get(s_http + "/echo?x=1"));
    EXPECT_EQ(Field(http, "method"), "GET");

    http.GetSigner().SetConsumerKey("key");
    http.GetSigner().SetConsumerSecret("secret");
    ASSERT_TRUE(http.Get(s_http + "/echo"));
    const std::string auth = Field(http, "auth");
    // rfind with position 0 is a prefix test. It stops at the opening quote of the nonce, whose
    // value is not known in advance.
    EXPECT_EQ(auth.rfind("OAuth oauth_consumer_key=\"key\",oauth_nonce=\"", 0), 0u) << auth;
    EXPECT_NE(auth.find("oauth_signature=\""), std::string::npos) << auth;

    // A POST is signed as a POST, with the form fields of its body.
    http.GetSigner().FixNonceAndTimestampForTesting("n0nce", "1700000000");
    ASSERT_TRUE(http.Post(s_http + "/echo?q=1", "a=1&b=2"));
    // With nonce and timestamp fixed, a copy of the signer can build the same header independently
    // from the method, the URL with its query and the body. The echo holds the header's value
    // alone, so the name is put back for the comparison.
    OAuthSigner expected = http.GetSigner();
    std::string header;
    expected.BuildAuthorizationHeader(OAuthSigner::RequestPost, s_http + "/echo?q=1", "a=1&b=2", header, false);
    EXPECT_EQ("Authorization: " + Field(http, "auth"), header);

    // An empty reply is an empty response; an error status is a failure.
    ASSERT_TRUE(http.Get(s_http + "/empty"));
    EXPECT_TRUE(http.GetResponse().empty());
    EXPECT_FALSE(http.Get(s_http + "/nothing"));
}

void HttpClientPeerTest::PostFileSendsItsParts()
{
    s_root->Write("upload.txt", "file body\n");
    HttpClient http;
    ASSERT_TRUE(http.PostFile(s_http + "/echo", "extra", "extra value", "upload", s_root->Disk("upload.txt")));
    EXPECT_EQ(Field(http, "type").rfind("multipart/form-data; boundary=", 0), 0u) << Field(http, "type");
    const std::string body = Field(http, "body");
    const size_t extra = body.find("Content-Disposition: form-data; name=\"extra\"\r\n\r\nextra value\r\n");
    const size_t file = body.find("Content-Disposition: form-data; name=\"upload\"; filename=\"upload.txt\"");
    // The blank line ends the part's headers, then comes the file's own newline, kept as it is,
    // and the CR LF that precedes the next boundary.
    const size_t content = body.find("\r\n\r\nfile body\n\r\n");
    const size_t submit = body.find("Content-Disposition: form-data; name=\"submit\"\r\n\r\nsend\r\n");
    // A part that is not found gives npos, the largest value, which breaks the chain of
    // comparisons for the first three. The last would still pass as npos, so it is checked
    // separately.
    EXPECT_TRUE(extra < file && file < content && content < submit && submit != std::string::npos) << body;

    // Without an extra name: the file and "submit" only. An engine path.
    ASSERT_TRUE(http.PostFile(s_http + "/echo", "", "ignored", "upload", s_root->Engine("upload.txt")));
    const std::string second = Field(http, "body");
    EXPECT_EQ(second.find("ignored"), std::string::npos);
    EXPECT_EQ(second.find("name=\"extra\""), std::string::npos);
    EXPECT_NE(second.find("name=\"submit\""), std::string::npos);

    // A file that cannot be read sends nothing.
    const int before = Requests(http);
    EXPECT_FALSE(http.PostFile(s_http + "/echo", "", "", "upload", s_root->Disk("no-such-file")));
    // The extra 1 is the count request itself.
    EXPECT_EQ(Requests(http), before + 1);
}

void HttpClientPeerTest::FilesAndRedirects()
{
    std::string expected;
    // 40 × 256 = 10240 bytes covering each byte value, so a download that stopped at NUL or
    // translated line ends would show.
    for (int i = 0; i < 40; ++i)
        for (int b = 0; b < 256; ++b) expected += char(b);
    HttpClient http;
    ASSERT_TRUE(http.GetFile(s_http + "/redirect", s_root->Disk("got.bin")));
    EXPECT_EQ(s_root->Read("got.bin"), expected);
    // Get does not follow: the redirect's own empty reply.
    ASSERT_TRUE(http.Get(s_http + "/redirect"));
    EXPECT_TRUE(http.GetResponse().empty());

    // A download after a POST is a GET.
    ASSERT_TRUE(http.Post(s_http + "/echo", "x"));
    ASSERT_TRUE(http.DownloadFile(s_http + "/echo", s_root->Disk("echo.txt")));
    EXPECT_EQ(Field(s_root->Read("echo.txt"), "method"), "GET");

    // Into a folder that does not exist: refused before any traffic.
    const int before = Requests(http);
    EXPECT_FALSE(http.GetFile(s_http + "/file", s_root->Disk("missing/folder/got.bin")));
    EXPECT_NE(http.GetErrorText().find("cannot create"), std::string::npos);
    EXPECT_EQ(Requests(http), before + 1);
}

void HttpClientPeerTest::TlsTrustsOnlyTheGivenCertificate()
{
    HttpClient http;
    // Without a CA file the self-signed certificate is refused. The same client then succeeds, so
    // the CA file takes effect on a client that has already made a request.
    EXPECT_FALSE(http.Get(s_https + "/echo"));
    EXPECT_FALSE(http.GetErrorText().empty());
    http.SetCaFile(s_root->Disk("cert.pem"));
    ASSERT_TRUE(http.Post(s_https + "/echo", "over tls"));
    EXPECT_EQ(Field(http, "body"), "over tls");
}

// One test: starting the interpreter costs more than all the requests.
TEST_F(HttpClientPeerTest, RequestsOverLoopback)
{
    {
        // The trace adds the function's name to failure messages, and the braces end it before the
        // next step.
        SCOPED_TRACE("PostThenGetAndTheSignedHeader");
        PostThenGetAndTheSignedHeader();
    }
    {
        SCOPED_TRACE("PostFileSendsItsParts");
        PostFileSendsItsParts();
    }
    {
        SCOPED_TRACE("FilesAndRedirects");
        FilesAndRedirects();
    }
    {
        SCOPED_TRACE("TlsTrustsOnlyTheGivenCertificate");
        TlsTrustsOnlyTheGivenCertificate();
    }
}

} // namespace
