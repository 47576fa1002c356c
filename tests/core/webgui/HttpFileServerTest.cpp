// Serving files from a document root: what is served, what is refused
// (climbing out, links out of the root, directories without listing) and
// the escaping of the pages that name paths.
#include "core/system/HttpResponse.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

using Tessarine::Core::HttpResponse;
using TessTest::TempFolder;

namespace {

// Checks static file serving by calling HttpResponse directly, with no socket involved. The helper
// binds URL prefix "/" to the "root" directory of a temporary folder, and the tests then read the
// status code, m_fileToSend or m_body of the response. The type detection test needs no files,
// because it passes the leading bytes itself.
std::unique_ptr<HttpResponse> Serve(const TempFolder& folder, const std::string& path, bool list = false)
{
    return HttpResponse::ServeFromRoot("/", path, path, folder.Disk("root"), list);
}

} // namespace

TEST(HttpFileServerTest, ServedAndRefusedPaths)
{
    TempFolder folder;
    folder.Write("root/a.txt", "A");
    folder.Write("root/sub/b.txt", "B");
    // This file exists beside the root, so a refusal must come from its position and not from a
    // failed lookup.
    folder.Write("secret.txt", "S");
    ASSERT_EQ(::symlink(folder.Disk("secret.txt").c_str(), folder.Disk("root/out.txt").c_str()), 0);
    ASSERT_EQ(::symlink(folder.Disk("").c_str(), folder.Disk("root/up").c_str()), 0);
    // A link is judged by where it leads: this one stays inside the root and is served.
    ASSERT_EQ(::symlink(folder.Disk("root/a.txt").c_str(), folder.Disk("root/in.txt").c_str()), 0);

    struct Case {
        const char* path;
        int code;
    };
    // Dot segments may climb as long as the result stays inside: "/sub/../a.txt" ends at
    // root/a.txt, while "/sub/../../secret.txt" goes one level too far. "/sub" is a directory and
    // listing is off, hence 403 and not 404.
    const Case cases[] = {
            {"/a.txt", 200},        {"/sub/b.txt", 200},        {"/sub/../a.txt", 200}, {"/in.txt", 200},
            {"/../secret.txt", 403}, {"/sub/../../secret.txt", 403}, {"/out.txt", 403},  {"/up/secret.txt", 403},
            {"/sub", 403},          {"/missing", 404},
    };
    for (const Case& c : cases) {
        auto response = Serve(folder, c.path);
        ASSERT_NE(response, nullptr) << c.path;
        EXPECT_EQ(response->m_code, c.code) << c.path;
        if (c.code == 200) {
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test.
            EXPECT_EQ(response->m_fileToSend.rfind(folder.Disk("root"), 0), 0u) << c.path;
        }
    }
    EXPECT_NE(Serve(folder, "/sub")->m_body.find("403 - Forbidden"), std::string::npos);
    // A path outside the URL prefix is a bad request. The prefix without its final slash is still
    // accepted and names the root directory, which is then refused like "/sub".
    EXPECT_EQ(HttpResponse::ServeFromRoot("/files/", "/other", "/other", folder.Disk("root"))->m_code, 400);
    EXPECT_EQ(HttpResponse::ServeFromRoot("/files/", "/files", "/files", folder.Disk("root"))->m_code, 403);
}

TEST(HttpFileServerTest, PagesEscapeNames)
{
    TempFolder folder;
    folder.Write("root/d/<b>&\".txt", "x");
    auto missing = Serve(folder, "/<script>alert(1)</script>");
    EXPECT_EQ(missing->m_code, 404);
    EXPECT_EQ(missing->m_body.find("<script>"), std::string::npos) << missing->m_body;
    EXPECT_NE(missing->m_body.find("&lt;script&gt;"), std::string::npos);

    auto listing = Serve(folder, "/d", true);
    EXPECT_EQ(listing->m_code, 200);
    // The link is percent-escaped and the visible name is HTML-escaped. It starts with "d/"
    // because the request had no trailing slash, so a browser resolves it against "/" and gets /d/
    // plus the name.
    EXPECT_NE(listing->m_body.find("<a href=\"d/%3cb%3e%26%22.txt\">&lt;b&gt;&amp;&quot;.txt</a><br>"),
              std::string::npos)
            << listing->m_body;

    // With an index file present, the directory answers with it even though listing is on.
    folder.Write("root/d/index.html", "<p>index</p>");
    auto index = Serve(folder, "/d/", true);
    EXPECT_EQ(index->m_fileToSend, folder.Disk("root/d/index.html"));
}

TEST(HttpFileServerTest, MimeTypes)
{
    // The eight signature bytes decide over the .txt ending.
    const unsigned char png[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    // The byte 0x90 is not ASCII. It turns the unknown ending .bin into binary, but a known ending
    // such as .js still wins.
    const unsigned char high[] = {'a', 0x90};
    const unsigned char text[] = {'a', 'b'};
    EXPECT_EQ(HttpResponse::DetectMimeType("x.txt", png, 8), "image/png");
    EXPECT_EQ(HttpResponse::DetectMimeType("x", reinterpret_cast<const unsigned char*>("GIF8"), 4), "image/gif");
    EXPECT_EQ(HttpResponse::DetectMimeType("x.htm", text, 2), "text/html; charset=UTF-8");
    EXPECT_EQ(HttpResponse::DetectMimeType("x.CSS", text, 2), "text/plain"); // endings compare with case
    EXPECT_EQ(HttpResponse::DetectMimeType("x.js", high, 2), "application/javascript");
    EXPECT_EQ(HttpResponse::DetectMimeType("x.bin", high, 2), "application/binary");
}
