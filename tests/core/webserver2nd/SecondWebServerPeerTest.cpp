// The second web server's file services, authorisation, uploads, TLS and
// administration page, driven by curl (and by openssl and md5sum for the
// certificate and the password file).

#include "core/web/Mongoose.h"
#include "webserver2nd/SecondWebServerTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <utime.h>

using namespace Tessarine::Core;
using TessTest::BodyOf;
using TessTest::ServerLog;
using TessTest::ShellOutput;
using TessTest::ShellQuote;
using TessTest::StartsWith;
using TessTest::TestServer;

namespace {

// The body of the last answer curl shows (digest runs show two).
std::string LastBodyOf(const std::string& answers)
{
    // With --digest, curl -i shows the 401 challenge and then the final answer, so each pass
    // strips one more header block until the rest no longer starts with a status line. A body that
    // itself began with "HTTP/1.1 " would be cut as well.
    std::string body = BodyOf(answers);
    while (StartsWith(body, "HTTP/1.1 ")) body = BodyOf(body);
    return body;
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A password-file line whose hash md5sum made, not the server.
std::string PeerPasswordLine(const std::string& user, const std::string& realm, const std::string& password)
{
    // printf '%s' adds no newline, which would change the hash. md5sum prints 32 hex digits and
    // then a file name column, so the substr below keeps the digest alone. The realm is part of
    // the hash and has to equal the server's auth_realm.
    const std::string ha1 = ShellOutput("printf '%s' " + ShellQuote(user + ":" + realm + ":" + password) + " | md5sum");
    return user + ":" + realm + ":" + ha1.substr(0, 32) + "\n";
}

TEST(SecondWebServerPeer, FilesFoldersRangesAndValidators)
{
    TestServer server({{"mime_types", ".tess=application/x-tess"}});
    server.Write("a b.txt", "spaced");
    // Marks both ends of the 1000 bytes: "abc" at offsets 0 to 2 and "xyz" at 997 to 999, so a
    // range can be recognised by its content and not just by its length.
    server.Write("big.bin", std::string(1000, 'x').replace(0, 3, "abc").replace(997, 3, "xyz"));
    server.Write("dir/index.html", "<p>index</p>");
    server.Write("scene.tess", "tess");
    // This file really is on disk, so the 404 for it below comes from the trailing dot in its
    // name, not from its absence.
    server.Write("trail.", "dot");

    std::string answer = server.Curl("/a%20b.txt");
    EXPECT_TRUE(StartsWith(answer, "HTTP/1.1 200 OK\r\n")) << answer;
    EXPECT_EQ(BodyOf(answer), "spaced");
    EXPECT_TRUE(Has(answer, "Content-Type: text/plain\r\n"));
    EXPECT_TRUE(Has(server.Curl("/scene.tess"), "Content-Type: application/x-tess\r\n"));

    answer = server.Curl("/missing.txt");
    EXPECT_TRUE(StartsWith(answer, "HTTP/1.1 404 Not Found\r\n"));
    EXPECT_EQ(BodyOf(answer), "Error 404: Not Found\nFile not found");
    EXPECT_EQ(server.CurlStatus("/trail."), "404");

    // A folder asked for without its slash is redirected, so that relative links in its index page
    // resolve inside the folder.
    answer = server.Curl("/dir");
    EXPECT_TRUE(StartsWith(answer, "HTTP/1.1 301 Moved Permanently\r\n"));
    EXPECT_TRUE(Has(answer, "Location: /dir/\r\n"));
    answer = server.Curl("/dir/");
    EXPECT_EQ(BodyOf(answer), "<p>index</p>");
    EXPECT_TRUE(Has(answer, "Content-Type: text/html\r\n"));
    // Listing is off unless asked for.
    EXPECT_EQ(server.CurlStatus("/"), "403");

    answer = server.Curl("/big.bin", "-r 0-99");
    EXPECT_TRUE(StartsWith(answer, "HTTP/1.1 206 Partial Content\r\n"));
    EXPECT_TRUE(Has(answer, "Content-Length: 100\r\n"));
    EXPECT_TRUE(Has(answer, "Content-Range: bytes 0-99/1000\r\n"));
    EXPECT_EQ(BodyOf(answer).size(), 100u);
    // An open range runs to the last byte: 900 to 999 is 100 bytes, and "xyz" starts at 997 - 900
    // = 97 within it.
    answer = server.Curl("/big.bin", "-r 900-");
    EXPECT_TRUE(Has(answer, "Content-Range: bytes 900-999/1000\r\n"));
    EXPECT_EQ(BodyOf(answer).substr(97), "xyz");
    // A suffix range counts from the end: 1000 - 3 = 997.
    EXPECT_TRUE(Has(server.Curl("/big.bin", "-r -3"), "Content-Range: bytes 997-999/1000\r\n"));
    answer = server.Curl("/big.bin", "-r 1000-");
    EXPECT_TRUE(StartsWith(answer, "HTTP/1.1 416 Requested Range Not Satisfiable\r\n")) << answer;
    EXPECT_TRUE(Has(answer, "Content-Range: bytes */1000\r\n"));

    // If-Modified-Since: the same time sends the file, a later one 304.
    utimbuf times{1000000000, 1000000000};
    // Pins the modification time to 01:46:40 GMT on 9 September 2001. The fixed header further
    // down names 01:47:00, 20 seconds later, and so gets the 304.
    ASSERT_EQ(::utime((server.Root() + "/a b.txt").c_str(), &times), 0);
    // date formats the very second given to utime. tr drops its newline, which would otherwise end
    // up inside the header value.
    const std::string same = "-H 'If-Modified-Since: " + ShellOutput("TZ=UTC0 date -d @1000000000 '+%a, %d %b %Y %H:%M:%S GMT' | tr -d '\\n'") + "'";
    EXPECT_EQ(server.CurlStatus("/a%20b.txt", same), "200");
    EXPECT_EQ(server.CurlStatus("/a%20b.txt", "-H 'If-Modified-Since: Sun, 09 Sep 2001 01:47:00 GMT'"), "304");

    // -I sends HEAD: the length is announced as for GET, but no body follows.
    answer = server.Curl("/big.bin", "-I");
    EXPECT_TRUE(Has(answer, "Content-Length: 1000\r\n"));
    EXPECT_EQ(BodyOf(answer), "");
}

TEST(SecondWebServerPeer, ListingsSortEscapeAndHidePasswords)
{
    // The realm has to be "r", as that is what the password line below is hashed with.
    TestServer server({{"dir_list", "yes"}, {"auth_realm", "r"}});
    server.Write("list/a.txt", "1");
    server.Write("list/c.txt", "333");
    server.Write("list/b/x", "");
    // This file does two jobs: it locks the folder, hence the digest login for the listing, and it
    // is the entry that the page must leave out.
    server.Write("list/.htpasswd", PeerPasswordLine("u", "r", "p"));
    // The name holds the characters that HTML and URLs must escape. Its two bytes place it between
    // a.txt with one and c.txt with three.
    server.Write("list/<i>&\"q\".txt", "22");
    // The query asks for descending size: the folder b comes first, then 3, 2 and 1 bytes.
    const std::string page = LastBodyOf(server.Curl("/list/?sd", "--digest -u u:p"));
    const size_t b = page.find(">b/</a>");
    const size_t c = page.find(">c.txt</a>");
    const size_t odd = page.find(">&lt;i&gt;&amp;&quot;q&quot;.txt</a>");
    const size_t a = page.find(">a.txt</a>");
    ASSERT_NE(b, std::string::npos);
    ASSERT_NE(odd, std::string::npos) << page;
    EXPECT_TRUE(b < c && c < odd && odd < a) << page;
    // The same name is encoded in two ways: percent escapes inside the link, HTML entities in the
    // visible text.
    EXPECT_TRUE(Has(page, "href=\"/list/%3Ci%3E%26%22q%22.txt\"")) << page;
    EXPECT_FALSE(Has(page, ".htpasswd"));
    EXPECT_FALSE(Has(page, "<i>"));
    // A descending page offers ascending links.
    EXPECT_TRUE(Has(page, "href=\"?na\""));
    EXPECT_TRUE(Has(page, "[DIRECTORY]"));
}

TEST(SecondWebServerPeer, TraversalAndLinksOutOfTheRootAreRefused)
{
    TestServer server;
    // Folder() is the parent of the served root, so these two lie beside the root and not in it.
    server.Folder().Write("secret.txt", "secret");
    server.Folder().MakeFolder("outside");
    server.Write("inside.txt", "inside");
    std::filesystem::create_symlink(server.Folder().Disk("secret.txt"), server.Root() + "/link.txt");
    std::filesystem::create_symlink(server.Folder().Disk("outside"), server.Root() + "/out");
    // This link stays inside the root and is served below, which shows that the target decides and
    // not the mere fact of being a link.
    std::filesystem::create_symlink(server.Root() + "/inside.txt", server.Root() + "/good.txt");

    // --path-as-is stops curl from resolving ".." itself, which would hide the dots from the
    // server. Normalisation deletes them, so "/../secret.txt" becomes "/secret.txt", which the
    // root does not hold: hence 404 and not 403.
    for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/x/%2E%2E/%2e%2e/secret.txt", "/..%2fsecret.txt"})
        EXPECT_EQ(server.CurlStatus(path, "--path-as-is"), "404") << path;
    EXPECT_EQ(server.CurlStatus("/link.txt"), "403");
    EXPECT_EQ(BodyOf(server.Curl("/good.txt")), "inside");
    EXPECT_TRUE(ServerLog::Contains("refusing a path outside the root"));
}

TEST(SecondWebServerPeer, DigestAuthorisationAgainstPasswordFiles)
{
    TestServer server({{"auth_realm", "booth"}});
    server.Write("private/page.txt", "private");
    server.Write("private/.htpasswd", PeerPasswordLine("joe", "booth", "s3cret"));
    server.Write("public.txt", "public");

    std::string answer = server.Curl("/private/page.txt");
    EXPECT_TRUE(StartsWith(answer, "HTTP/1.1 401 Unauthorized\r\n")) << answer;
    // The match stops at the opening quote of the nonce, whose value the test cannot predict.
    EXPECT_TRUE(Has(answer, "WWW-Authenticate: Digest qop=\"auth\", realm=\"booth\", nonce=\""));
    EXPECT_EQ(LastBodyOf(server.Curl("/private/page.txt", "--digest -u joe:s3cret")), "private");
    EXPECT_EQ(server.CurlStatus("/private/page.txt", "--digest -u joe:wrong"), "401");
    EXPECT_EQ(server.CurlStatus("/private/page.txt", "--digest -u ann:s3cret"), "401");
    // Even a user whom this file admits may not fetch it.
    EXPECT_EQ(server.CurlStatus("/private/.htpasswd", "--digest -u joe:s3cret"), "403");
    EXPECT_EQ(BodyOf(server.Curl("/public.txt")), "public");

    // protect maps a URI prefix to a password file anywhere.
    server.Folder().Write("guard", PeerPasswordLine("ann", "booth", "pw"));
    // The prefix is plain text, not a folder name, so "/public" covers "/public.txt", which was
    // open a moment ago. The option takes effect on the running server.
    ASSERT_EQ(mg_set_option(server.Context(), "protect", ("/public=" + server.Folder().Disk("guard")).c_str()), 1);
    EXPECT_EQ(server.CurlStatus("/public.txt"), "401");
    EXPECT_EQ(LastBodyOf(server.Curl("/public.txt", "--digest -u ann:pw")), "public");
}

TEST(SecondWebServerPeer, PutAndDeleteNeedAuthorisationAndStayInsideTheRoot)
{
    TestServer server({{"auth_realm", "booth"}, {"max_put_size", "1000"}});
    // While auth_PUT names no password file, uploads are refused. -T makes curl send a PUT, here
    // with an empty body.
    EXPECT_EQ(server.CurlStatus("/new.txt", "-T /dev/null"), "401");
    server.Folder().Write("put.passwd", PeerPasswordLine("up", "booth", "pw"));
    // The same file admits DELETE too, as the requests further down show.
    ASSERT_EQ(mg_set_option(server.Context(), "auth_PUT", server.Folder().Disk("put.passwd").c_str()), 1);
    server.Folder().Write("body.txt", "uploaded");
    const std::string upload = "--digest -u up:pw -T " + ShellQuote(server.Folder().Disk("body.txt"));

    // The folders new and dir do not exist yet; the upload creates them. 201 marks a new file, and
    // the repeat below gets 200 because it replaces one.
    EXPECT_EQ(server.CurlStatus("/new/dir/file.txt", upload), "201");
    EXPECT_EQ(server.Folder().Read("root/new/dir/file.txt"), "uploaded");
    EXPECT_EQ(server.CurlStatus("/new/dir/file.txt", upload), "200");
    EXPECT_EQ(server.CurlStatus("/new/dir/file.txt", "--digest -u up:wrong -T /dev/null"), "401");

    // One byte over max_put_size. The refusal must also leave no partial file behind.
    server.Folder().Write("large.txt", std::string(1001, 'l'));
    EXPECT_EQ(server.CurlStatus("/large.txt", "--digest -u up:pw -T " + ShellQuote(server.Folder().Disk("large.txt"))),
              "413");
    EXPECT_FALSE(server.Folder().Exists("root/large.txt"));

    // A link to a folder outside the root is no way out, for PUT or DELETE.
    server.Folder().Write("outside/victim.txt", "keep");
    std::filesystem::create_symlink(server.Folder().Disk("outside"), server.Root() + "/out");
    EXPECT_EQ(server.CurlStatus("/out/victim.txt", upload), "403");
    EXPECT_EQ(server.CurlStatus("/out/victim.txt", "--digest -u up:pw -X DELETE"), "403");
    // A PUT that got through would have left "uploaded" here, and a DELETE no file at all.
    EXPECT_EQ(server.Folder().Read("outside/victim.txt"), "keep");

    const std::string answer = server.Curl("/new/dir/file.txt", "--digest -u up:pw -X DELETE");
    // Has and not StartsWith, because curl shows the 401 challenge first. The success text uses
    // the same "Error <status>" form as the failure pages.
    EXPECT_TRUE(Has(answer, "HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(Has(answer, "Error 200: OK\n"));
    EXPECT_FALSE(server.Folder().Exists("root/new/dir/file.txt"));
    // The file is already gone, and deleting a missing file gives 500, not 404.
    EXPECT_EQ(server.CurlStatus("/new/dir/file.txt", "--digest -u up:pw -X DELETE"), "500");
}

TEST(SecondWebServerPeer, TlsListenersServeTls12AndUp)
{
    // Declared before the server, so the key files' folder outlives it.
    TessTest::TempFolder keys;
    const std::string pem = keys.Disk("server.pem");
    ASSERT_EQ(TessTest::ShellStatus("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -keyout "
                                    + ShellQuote(keys.Disk("key.pem")) + " -out " + ShellQuote(keys.Disk("cert.pem"))),
              0);
    // ssl_cert takes a single path, so certificate and key go into one file.
    keys.Write("server.pem", keys.Read("cert.pem") + keys.Read("key.pem"));
    // ssl_cert comes first because a port with the "s" suffix is refused while no certificate is
    // set. Port 0 lets the system choose a free one.
    TestServer server({{"ssl_cert", pem}, {"ports", "127.0.0.1:0s"}});
    server.Write("a.txt", "over tls");
    EXPECT_EQ(BodyOf(ShellOutput("curl -s -i -k --tlsv1.2 --max-time 5 " + ShellQuote(server.Url("/a.txt", "https")))),
              "over tls");
    // Caps curl at TLS 1.1. It prints 000 as the status when no HTTP answer arrived, here because
    // the handshake failed.
    const std::string old = ShellOutput("curl -s -o /dev/null -w '%{http_code}' -k --tlsv1.0 --tls-max 1.1 --max-time 5 "
                                        + ShellQuote(server.Url("/a.txt", "https")));
    EXPECT_EQ(old, "000");
    // A plain request on the TLS port gets no page.
    EXPECT_NE(server.CurlStatus("/a.txt"), "200");
    // A certificate file that does not exist fails the option.
    EXPECT_EQ(mg_set_option(server.Context(), "ssl_cert", keys.Disk("none.pem").c_str()), 0);
    EXPECT_TRUE(ServerLog::Contains("set_ssl_option: cannot open " + keys.Disk("none.pem")));
}

TEST(SecondWebServerPeer, AdministrationNeedsTheGlobalPasswordsAndEscapesValues)
{
    TestServer server({{"admin_uri", "/admin"}, {"auth_realm", "booth"}});
    // Without a global password file the page is closed outright; once one is set, the answer
    // turns into a 401 challenge.
    EXPECT_EQ(server.CurlStatus("/admin"), "403");
    server.Folder().Write("global", PeerPasswordLine("admin", "booth", "pw"));
    ASSERT_EQ(mg_set_option(server.Context(), "auth_gpass", server.Folder().Disk("global").c_str()), 1);
    EXPECT_EQ(server.CurlStatus("/admin"), "401");
    // The form field o names the option and v carries its new value, here with a tag and single
    // quotes.
    const std::string page = LastBodyOf(server.Curl("/admin", "--digest -u admin:pw --data-urlencode o=idle_time "
                                                          "--data-urlencode \"v=<b>'x'\""));
    EXPECT_TRUE(Has(page, "<h1>Mongoose v. 2.8</h1>")) << page;
    EXPECT_TRUE(Has(page, "Saved: idle_time=&lt;b&gt;&#39;x&#39;</p>")) << page;
    // The attribute is delimited by single quotes, so a raw one in the value would end it early;
    // hence &#39;.
    EXPECT_TRUE(Has(page, "value='&lt;b&gt;&#39;x&#39;'"));
    EXPECT_FALSE(Has(page, "<b>"));
    EXPECT_TRUE(Has(LastBodyOf(server.Curl("/admin", "--digest -u admin:pw -d o=bogus -d v=1")),
                    "Error setting option \"bogus\""));
}

} // namespace
