// The second web server without outside peers: options, listeners, access
// control, the request parser and URI normalisation, the body reader's
// answers, form values and password files.

#include "core/web/MongooseInternal.h"
#include "support/HttpTestClient.h"
#include "webserver2nd/SecondWebServerTestSupport.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using namespace Tessarine::Core;
using TessTest::BodyOf;
using TessTest::ServerLog;
using TessTest::StartsWith;
using TessTest::TestServer;

namespace {

TEST(SecondWebServer, OptionsDefaultSafelyAndUnknownNamesAreRefused)
{
    TestServer server;
    ASSERT_NE(server.Context(), nullptr);
    ServerContext* context = server.Context();
    // mg_set_option has three results: 1 when the value passed its check, 0 when the check failed
    // and -1 for an unknown name.
    EXPECT_EQ(mg_set_option(context, "nope", "1"), -1);
    EXPECT_TRUE(ServerLog::Contains("mg_set_option: No such option: [nope]"));
    EXPECT_FALSE(mg_get_option_value(context, "nope"));
    // Nothing runs as a program and no folder is listed unless asked for.
    EXPECT_FALSE(mg_get_option_value(context, "cgi_ext"));
    EXPECT_EQ(mg_get_option_value(context, "dir_list").value_or(""), "no");
    EXPECT_EQ(mg_get_option_value(context, "max_threads").value_or(""), "100");
    // A malformed key=value list fails its check but is stored.
    EXPECT_EQ(mg_set_option(context, "aliases", "/a=/tmp,=b"), 0);
    EXPECT_TRUE(ServerLog::Contains("Invalid list specified: [/a=/tmp,=b]"));
    EXPECT_EQ(mg_get_option_value(context, "aliases").value_or(""), "/a=/tmp,=b");
    EXPECT_EQ(mg_set_option(context, "auth_gpass", "/no/such/file"), 0);
    EXPECT_STREQ(mg_version_text(), "2.8");
}

TEST(SecondWebServer, PortsOpenListenersOnLoopbackAndRefuseTooManyOrTlsWithoutCertificate)
{
    TestServer server;
    ServerContext* context = server.Context();
    // Port 0 lets the system choose. The list replaces the listener that the server started with:
    // two entries give ports at index 0 and 1, and index 2, past the end, gives 0.
    EXPECT_EQ(mg_set_option(context, "ports", "0,127.0.0.1:0"), 1);
    EXPECT_GT(mg_get_listening_port(context, 0), 0);
    EXPECT_GT(mg_get_listening_port(context, 1), 0);
    EXPECT_EQ(mg_get_listening_port(context, 2), 0);
    // Ten listeners are more than the server has room for, so the whole option fails.
    EXPECT_EQ(mg_set_option(context, "ports", "0,0,0,0,0,0,0,0,0,0"), 0);
    EXPECT_TRUE(ServerLog::Contains("Too many listeninig sockets"));
    // The "s" suffix asks for TLS, and this server has no ssl_cert yet.
    EXPECT_EQ(mg_set_option(context, "ports", "0s"), 0);
    EXPECT_TRUE(ServerLog::Contains("cannot add SSL socket, please specify -ssl_cert option BEFORE -ports option"));
    // A port that another listener holds cannot be bound.
    TestServer other;
    // The second server stays alive to the end of the test and so keeps holding this port.
    const std::string busy = "127.0.0.1:" + std::to_string(other.Port());
    EXPECT_EQ(mg_set_option(context, "ports", busy.c_str()), 0);
    EXPECT_TRUE(ServerLog::Contains("cannot bind to " + busy));
}

TEST(SecondWebServer, AccessControlListTakesTheLastMatchingItem)
{
    TestServer server;
    ServerContext* context = server.Context();
    struct Case {
        const char* list;
        uint32_t address;
        int verdict;
    };
    const Case cases[] = {
        {"-0.0.0.0/0,+192.168.0.0/16", 0xC0A80105u, 1},  // 192.168.1.5
        {"-0.0.0.0/0,+192.168.0.0/16", 0x0A000001u, 0},  // 10.0.0.1
        {"+10.0.0.1/8", 0x0A000001u, 0},                 // bits below the mask never match
        {"+10.0.0.1", 0x0A000001u, 1},
        {"+0.0.0.0/0,-10.0.0.0/8", 0x0A010203u, 0},
        {"", 0x7F000001u, 0},
        {"+10.0.0.0/33", 0x0A000001u, -1},
        {"*10.0.0.0", 0x0A000001u, -1},
        {"+300.0.0.0", 0x0A000001u, -1},
        {"+10.0", 0x0A000001u, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(mg_evaluate_acl(context, c.list, c.address), c.verdict) << c.list;
    // The evaluator's -1 for a malformed list turns into a failed option check.
    EXPECT_EQ(mg_set_option(context, "acl", "+10.0.0.0/33"), 0);
    EXPECT_TRUE(ServerLog::Contains("check_acl: bad subnet mask: 33 [+10.0.0.0/33]"));
    // This message was logged by the table loop above, not by the option call.
    EXPECT_TRUE(ServerLog::Contains("check_acl: flag must be + or -: [*10.0.0.0]"));

    // A refused peer is closed without an answer; an admitted one is served.
    server.Write("a.txt", "hello");
    EXPECT_EQ(mg_set_option(context, "acl", "-0.0.0.0/0,+192.168.0.0/16"), 1);
    EXPECT_EQ(server.Raw("GET /a.txt HTTP/1.0\r\n\r\n"), "");
    EXPECT_TRUE(ServerLog::Contains("accept_new_connection: 127.0.0.1 is not allowed to connect"));
    EXPECT_EQ(mg_set_option(context, "acl", "-0.0.0.0/0,+127.0.0.0/8"), 1);
    EXPECT_EQ(BodyOf(server.Raw("GET /a.txt HTTP/1.0\r\n\r\n")), "hello");
}

TEST(SecondWebServer, RequestLinesThatDoNotParseAreAnsweredOrDropped)
{
    TestServer server;
    server.Write("a b.txt", "spaced");
    struct Case {
        // A std::string, not a char pointer, because one request is put together at run time from
        // 82000 letters.
        std::string request;
        std::string statusLine; // "" when dropped without an answer
    };
    // The 400 rows are a lower-case method, a URI without its leading slash and text after the
    // version. A version that is well formed but too high gets 505 instead. Bare line feeds are
    // accepted as line ends. The last three rows have no complete header block, so there is no
    // request to answer and the connection is just closed.
    const Case cases[] = {
        {"get /a%20b.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"GET a%20b.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"GET /a%20b.txt HTTP/1.1x\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"GET /a%20b.txt HTTP/2.0\r\n\r\n", "HTTP/1.1 505 HTTP version not supported"},
        {"GET /a%20b.txt HTTP/1.0\n\n", "HTTP/1.1 200 OK"},
        {"GET /a%20b.txt HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK"},
        {"GET /a%20b.txt HTTP/1.1\r\nHost: \x01x\r\n", ""},       // control byte, no end
        {"GET /a%20b.txt HTTP/1.1\r\nHost: x\r\n", ""},           // closed before the end
        {"GET /" + std::string(82000, 'a') + " HTTP/1.1\r\n\r\n", ""}, // never ends within the buffer
    };
    for (const auto& c : cases) {
        const std::string answer = server.Raw(c.request);
        if (c.statusLine.empty())
            EXPECT_EQ(answer, "") << c.request.substr(0, 40);
        else
            EXPECT_TRUE(StartsWith(answer, c.statusLine + "\r\n")) << c.request.substr(0, 40) << " -> " << answer;
    }
    // The error page quotes the request line that failed to parse.
    EXPECT_NE(BodyOf(server.Raw("get / HTTP/1.1\r\n\r\n")).find("Can not parse request: [get / HTTP/1.1"), std::string::npos);
}

TEST(SecondWebServer, ParserSplitsHeadersAndNormalisesTheUri)
{
    char request[] = "GET //a/../..//b%2e%2e/%2e%2e/c%20d?x=1&y=%20 HTTP/1.1\r\nHost:  example\r\nX-Empty:\r\nNoColon\r\n\r\n";
    // The length runs through the blank line that ends the headers. No body follows here, so it
    // equals the whole text; a request without that blank line would have no complete length yet.
    const int length = mg_get_request_length(request, int(std::strlen(request)));
    EXPECT_EQ(length, int(std::strlen(request)));
    RequestInfo info;
    ASSERT_EQ(mg_parse_request(request, length, info), 0);
    EXPECT_STREQ(info.method, "GET");
    EXPECT_EQ(info.httpMajor, 1);
    EXPECT_EQ(info.httpMinor, 1);
    // Host, X-Empty and NoColon. A line without a colon still counts as a header with an empty
    // value. Lookup ignores case, and the blanks before "example" are skipped.
    ASSERT_EQ(info.headerCount, 3);
    EXPECT_STREQ(mg_find_header(&info, "host"), "example");
    EXPECT_STREQ(mg_find_header(&info, "X-Empty"), "");
    EXPECT_STREQ(mg_find_header(&info, "NoColon"), "");
    // Splits off the query string, still encoded, then decodes and cleans the path.
    // "//a/../..//b%2e%2e/%2e%2e/c%20d" decodes to "//a/../..//b../../c d"; repeated separators
    // shrink to one and each ".." right after a separator is deleted, giving "/a/b../c d". The
    // dots in "b.." stay because they follow a letter. A ".." is dropped, not resolved, so "a"
    // survives.
    mg_normalize_uri(info);
    EXPECT_STREQ(info.queryString, "x=1&y=%20");
    // Every ".." behind a separator goes, decoded ones included.
    EXPECT_STREQ(info.uri, "/a/b../c d");

    struct Case {
        const char* uri;
        const char* normalised;
    };
    // "%5c" decodes to a backslash, which counts as a separator just like "/". Broken escapes such
    // as "%zz" stay as they are, and "+" stays a plus sign in a path, whereas form values turn it
    // into a space.
    const Case cases[] = {
        {"/a%20b.txt", "/a b.txt"},
        {"/x/../../etc/passwd", "/x/etc/passwd"},
        {"/%2e%2e/%2E%2E/secret", "/secret"},
        {"/..%5c..%5csecret", "/secret"},
        {"/a%zz%4", "/a%zz%4"},
        {"/a+b", "/a+b"},
    };
    for (const auto& c : cases) {
        std::string text = std::string("GET ") + c.uri + " HTTP/1.0\r\n\r\n";
        RequestInfo parsed;
        ASSERT_EQ(mg_parse_request(text.data(), int(text.size()), parsed), 0) << c.uri;
        mg_normalize_uri(parsed);
        EXPECT_STREQ(parsed.uri, c.normalised) << c.uri;
    }
    // At most 64 headers are kept.
    std::string many = "GET / HTTP/1.1\r\n";
    for (int i = 0; i < 70; ++i) many += "H" + std::to_string(i) + ": v\r\n";
    many += "\r\n";
    RequestInfo parsed;
    ASSERT_EQ(mg_parse_request(many.data(), mg_get_request_length(many.data(), int(many.size())), parsed), 0);
    EXPECT_EQ(parsed.headerCount, 64);
}

struct Recorded {
    // The handler runs on a server thread while the test reads from its own. The body is stored
    // before the count goes up, and both happen before the answer is sent, so the test looks at
    // them only after an answer has arrived.
    std::atomic<int> calls{0};
    std::string body;
};

void RecordBody(ServerConnection* connection, const RequestInfo* info, void* user)
{
    auto* recorded = static_cast<Recorded*>(user);
    // The length is passed along with the pointer, so a body may hold zero bytes. A request
    // without a body may give a null pointer, which assign must not get.
    recorded->body.assign(info->body ? info->body : "", info->bodyLength);
    ++recorded->calls;
    // Echoes the decoded form value, so the test can check the decoding from the client's side. A
    // missing name gives an empty answer.
    const auto name = mg_find_form_value(connection, "name");
    mg_write_formatted(connection, "HTTP/1.1 200 OK\r\nContent-Length: %zu\r\n\r\n%s", name ? name->size() : 0,
                       name ? name->c_str() : "");
}

TEST(SecondWebServer, PathsEndingInAWholeUtf8CharacterAreServedAndOthersRefused)
{
    // Only the end of the path varies. A path is kept when its last character is a complete UTF-8
    // sequence of one to four bytes; a space, plus sign or dot at the end is refused even though
    // it is plain ASCII.
    const struct {
        const char* path;
        bool kept;
    } cases[] = {
        {"/root/plain.txt", true},
        {"/root/caf\xC3\xA9", true},                // two-byte character
        {"/root/\xE6\x97\xA5\xE6\x9C\xAC", true},    // three-byte characters
        {"/root/smile\xF0\x9F\x98\x80", true},      // four-byte character
        {"/root/caf\xC3\xA9/", true},               // the trailing separator goes first
        {"/root/cut\xC3", false},                   // a lead byte without its continuation
        {"/root/cut\xE6\x97", false},               // three-byte lead, one continuation
        {"/root/lone\xA9", false},                  // a continuation byte alone
        {"/root/latin\xE9", false},                 // a Latin-1 byte, no UTF-8
        {"/root/over\xC0\xAF", false},              // an overlong form of '/'
        {"/root/five\xF8\x88\x80\x80\x80", false}, // no character is five bytes long
        {"/root/trailing ", false},
        {"/root/trailing+", false},
        {"/root/trailing.", false},
    };
    // mg_checked_path reports a refusal by returning an empty path.
    for (const auto& c : cases) EXPECT_EQ(!mg_checked_path(c.path).empty(), c.kept) << c.path;
}

TEST(SecondWebServer, HandlerBodiesNeedALengthWithinTheLimitAndMayExpectContinue)
{
    TestServer server({{"max_body_size", "100"}});
    Recorded recorded;
    // The star also matches nothing, so "/form" itself reaches the handler.
    mg_register_uri_handler(server.Context(), "/form*", RecordBody, &recorded);

    // Bytes after the blank line do not make up for a missing Content-Length.
    EXPECT_TRUE(StartsWith(server.Raw("POST /form HTTP/1.1\r\n\r\nname=x"), "HTTP/1.1 411 Length Required\r\n"));
    // One byte over the limit of 100. The refusal comes from the header alone, as no body is sent.
    // A negative length below gets the same answer.
    EXPECT_TRUE(StartsWith(server.Raw("POST /form HTTP/1.1\r\nContent-Length: 101\r\n\r\n"),
                           "HTTP/1.1 413 Request Entity Too Large\r\n"));
    EXPECT_TRUE(StartsWith(server.Raw("POST /form HTTP/1.1\r\nContent-Length: -1\r\n\r\n"),
                           "HTTP/1.1 413 Request Entity Too Large\r\n"));
    // Three bytes would fit, so only the unknown expectation can cause this refusal.
    EXPECT_TRUE(StartsWith(server.Raw("POST /form HTTP/1.1\r\nContent-Length: 3\r\nExpect: later\r\n\r\nabc"),
                           "HTTP/1.1 417 Expectation Failed\r\n"));
    // All four refusals came before the handler was called.
    EXPECT_EQ(recorded.calls, 0);

    // The body wins over the query string; "+" and escapes are decoded.
    const std::string answer = server.Raw(
        "POST /form?name=query HTTP/1.1\r\nContent-Length: 17\r\nExpect: 100-Continue\r\n\r\nname=a+b%21&z=1\r\n");
    // The interim 100 answer has a header block of its own, so two BodyOf calls are needed below
    // to reach the real body. "100-Continue" in the request matches regardless of case.
    EXPECT_TRUE(StartsWith(answer, "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n")) << answer;
    EXPECT_EQ(BodyOf(BodyOf(answer)), "a b!");
    // The handler gets the raw 17 bytes, with escapes and the final line break; the decoding
    // belongs to mg_find_form_value.
    EXPECT_EQ(recorded.body, "name=a+b%21&z=1\r\n");
    // Without a body the query string supplies the value, found here as the second pair.
    EXPECT_EQ(BodyOf(server.Raw("GET /form?a=1&name=q%20s HTTP/1.0\r\n\r\n")), "q s");
    EXPECT_EQ(recorded.calls, 2);

    // Removing the handler hands the URI back to the file service.
    mg_register_uri_handler(server.Context(), "/form*", nullptr, nullptr);
    EXPECT_TRUE(StartsWith(server.Raw("GET /form HTTP/1.0\r\n\r\n"), "HTTP/1.1 404 Not Found\r\n"));
}

TEST(SecondWebServer, PatternsMatchTheWholeUri)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    // "*" covers any run of characters, slashes and the empty run included, and case matters.
    // "/a*c" against "/abcbc" shows that the star must be able to grow: the first "c" leaves "bc"
    // unmatched, the second ends the text.
    const Case cases[] = {
        {"/index.html", "/index.html", true}, {"/index.html", "/index.htm", false},
        {"/a*", "/a", true},                  {"/a*c", "/abcbc", true},
        {"/a*c", "/abcb", false},             {"*", "", true},
        {"/A", "/a", false},                  {"/*/x", "/a/b/x", true},
    };
    for (const auto& c : cases) EXPECT_EQ(mg_match_pattern(c.pattern, c.text), c.match) << c.pattern << " " << c.text;
}

TEST(SecondWebServer, PasswordFilesGainReplaceAndLoseLines)
{
    TestServer server({{"auth_realm", "realm"}});
    const std::string file = server.Folder().Disk("passwords");
    // Another user's line and a line that does not parse; both must come through each update
    // unchanged and in place.
    server.Folder().Write("passwords", "other:realm:0123\nbroken line\n");
    EXPECT_EQ(mg_update_password(server.Context(), file.c_str(), "joe", "secret"), 1);
    // The realm in the new line comes from auth_realm, not from the call.
    const std::string ha1 = mg_md5_joined({"joe", "realm", "secret"});
    EXPECT_EQ(server.Folder().Read("passwords"), "other:realm:0123\nbroken line\njoe:realm:" + ha1 + "\n");
    // A second call for the same user and realm replaces the line instead of adding another.
    EXPECT_EQ(mg_update_password(server.Context(), file.c_str(), "joe", "new"), 1);
    EXPECT_EQ(server.Folder().Read("passwords"),
              "other:realm:0123\nbroken line\njoe:realm:" + mg_md5_joined({"joe", "realm", "new"}) + "\n");
    // An empty password removes the user's line.
    EXPECT_EQ(mg_update_password(server.Context(), file.c_str(), "joe", ""), 1);
    EXPECT_EQ(server.Folder().Read("passwords"), "other:realm:0123\nbroken line\n");
    EXPECT_EQ(mg_update_password(server.Context(), "/no/such/folder/file", "joe", "x"), 0);
    // The published MD5 value for "abc": a single part is hashed as it stands, with no separator
    // added.
    EXPECT_EQ(mg_md5_joined({"abc"}), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(SecondWebServer, DatesReadInEveryAcceptedForm)
{
    time_t expected = 0, read = 0;
    ASSERT_TRUE(mg_parse_date("Sun, 06 Nov 1994 08:49:37 GMT", expected));
    // These forms carry no zone and still have to give the same moment as the GMT form. The
    // two-digit year 94 is read as 1994.
    for (const char* text : {"06/Nov/1994 08:49:37", "06 Nov 1994 08:49:37", "06-Nov-94 08:49:37"}) {
        ASSERT_TRUE(mg_parse_date(text, read)) << text;
        EXPECT_EQ(read, expected) << text;
    }
    // Month names are matched with their case, so "nov" is refused.
    EXPECT_FALSE(mg_parse_date("06 nov 1994 08:49:37", read));
    EXPECT_FALSE(mg_parse_date("yesterday", read));
}

} // namespace

namespace {

struct Overlap {
    // inside counts the handlers running now, most is the highest count seen. Both are atomic
    // because several server threads update them at once.
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
};

void SlowHandler(ServerConnection* connection, const RequestInfo*, void* user)
{
    auto* overlap = static_cast<Overlap*>(user);
    // The increment returns this thread's own count in one step, so two handlers that enter
    // together cannot both read 1.
    const int now = ++overlap->inside;
    // Raises most to now without losing a higher value from another thread. A failed exchange
    // loads the current value into seen: with now = 2 and seen = 1, if another thread has just
    // stored 3, seen becomes 3 and the loop ends.
    for (int seen = overlap->most; now > seen && !overlap->most.compare_exchange_weak(seen, now);) {}
    // Holds the worker long enough for requests sent together to overlap, if the server lets them.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    --overlap->inside;
    mg_write_formatted(connection, "%s", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
}

// The most requests one handler saw at once, out of three sent together.
int MostAtOnce(const char* maxThreads)
{
    TestServer server({{"max_threads", maxThreads}});
    // Shared by all handler threads through the user pointer. It lives until the joins below have
    // seen an answer to each request, and a handler touches it only before it answers.
    Overlap overlap;
    mg_register_uri_handler(server.Context(), "/slow", SlowHandler, &overlap);
    std::vector<std::thread> clients;
    // Three client threads add to this; the comparison adds 1 for a right answer and 0 otherwise.
    std::atomic<int> answered{0};
    for (int i = 0; i < 3; ++i)
        clients.emplace_back([&] { answered += BodyOf(server.Raw("GET /slow HTTP/1.0\r\n\r\n")) == "ok"; });
    for (auto& client : clients) client.join();
    // Even with a single worker all three must be answered: waiting connections are queued, not
    // refused.
    EXPECT_EQ(answered, 3);
    return overlap.most;
}

TEST(SecondWebServer, MaxThreadsQueuesConnectionsBeyondTheWorkers)
{
    EXPECT_EQ(MostAtOnce("1"), 1);
    // Asks only for some overlap, not for all three, since the clients' threads need not start at
    // the same moment.
    EXPECT_GT(MostAtOnce("100"), 1);
}

TEST(SecondWebServer, AccessLogLinesCarryRequestStatusAndHeaders)
{
    // Declared before the server, so the log's folder outlives it.
    TessTest::TempFolder logs;
    TestServer server({{"access_log", logs.Disk("access.log")}});
    server.Write("a.txt", "hello");
    server.Raw("GET /a.txt HTTP/1.0\r\nReferer: http://x/\r\nUser-Agent: probe\r\n\r\n");
    server.Raw("GET /none HTTP/1.1\r\n\r\n");
    // Read straight after the second exchange, so both lines have to be in the file by the time
    // the client has its answer.
    const std::string log = logs.Read("access.log");
    // The time between the brackets varies, so the text before and after it is matched separately.
    EXPECT_NE(log.find("127.0.0.1 - - ["), std::string::npos) << log;
    EXPECT_NE(log.find("] \"GET /a.txt HTTP/1.0\" 200 5 \"http://x/\" \"probe\"\n"), std::string::npos) << log;
    // 35 is the length of the error body: 20 for "Error 404: Not Found", 1 for the line break and
    // 14 for "File not found". Headers the client did not send appear as a bare dash without
    // quotes.
    EXPECT_NE(log.find("] \"GET /none HTTP/1.1\" 404 35 - -\n"), std::string::npos) << log;
}

// 200 clients' connections from one address that send half a request and
// hold on: the address keeps its share of workers, its further connections
// are answered 503 at once, and another address is answered meanwhile. A
// connection that trickles its headers is closed at the header time.
TEST(SecondWebServer, SlowClientsHoldOnlyTheirShareOfWorkersUntilTheHeaderTime)
{
    // One second for the complete headers, to keep the test short.
    TestServer server({{"header_time", "1"}});
    ASSERT_NE(server.Port(), 0);
    server.Write("a.txt", "hello");
    const std::string request = "GET /a.txt HTTP/1.1\r\nHost: x\r\n\r\n";
    // The default share per address that the rest of the test relies on: 200 connections are far
    // beyond 8.
    EXPECT_EQ(mg_get_option_value(server.Context(), "max_client_connections").value_or(""), "8");

    // Ends in the middle of a header, so the server has to keep waiting. The sends use
    // MSG_NOSIGNAL because a connection past the share may already be closed, and writing to it
    // would otherwise raise SIGPIPE and end the test run.
    const std::string half = "GET /a.txt HTTP/1.1\r\nX-Slow: ";
    std::vector<int> slow;
    for (int i = 0; i < 200; ++i) {
        const int handle = TessTest::HttpConnectFrom(server.Port());
        ASSERT_GE(handle, 0) << i;
        ::send(handle, half.data(), half.size(), MSG_NOSIGNAL);
        slow.push_back(handle);
    }
    EXPECT_EQ(BodyOf(TessTest::HttpExchange(server.Port(), request, 5000, "127.0.0.2")), "hello");
    // The last of 200 connections lies well past the share, so its answer is ready although its
    // request is not complete.
    EXPECT_TRUE(StartsWith(TessTest::HttpReadToClose(slow.back()), "HTTP/1.1 503 ")) << "past the client's share";
    EXPECT_TRUE(ServerLog::Contains("127.0.0.1 refused: the client holds its share of connections"));

    // The first connection sends a byte every 100 ms: never idle, yet closed
    // once its headers are a second late, without an answer.
    bool closed = false;
    std::string answer;
    for (int round = 0; round < 100 && !closed; ++round) {
        ::send(slow.front(), "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        pollfd wait{slow.front(), POLLIN, 0};
        // No data within 100 ms means the connection is still open, so the next round sends
        // another byte. A hundred rounds allow about ten seconds, ample for a header time of one.
        if (::poll(&wait, 1, 100) <= 0) continue;
        char buffer[512];
        const ssize_t n = ::recv(slow.front(), buffer, sizeof(buffer), MSG_DONTWAIT);
        if (n > 0) answer.append(buffer, size_t(n));
        // Zero is an orderly close and a negative result, after poll reported the socket, is
        // typically a reset; both count as closed.
        closed = n <= 0;
    }
    EXPECT_TRUE(closed);
    // A slow client gets no error page, just the close.
    EXPECT_EQ(answer, "");
    for (const int handle : slow) ::close(handle);

    // Its share freed, the address is served again.
    std::string again;
    // The server notices the closed connections in its own time, so the request is repeated up to
    // 50 times, 100 ms apart and the first without a wait.
    for (int round = 0; round < 50 && BodyOf(again) != "hello"; ++round) {
        if (round) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        again = TessTest::HttpExchange(server.Port(), request);
    }
    EXPECT_EQ(BodyOf(again), "hello");
    EXPECT_TRUE(ServerLog::Contains("request headers incomplete after header_time"));
}

} // namespace
