/*
 * Checks OAuth 1.0 request signing from the inside out: parameters go into a map, the map and URL
 * become a signature base, the base becomes an HMAC-SHA1 signature, and the signature ends up in
 * an Authorization header. One test pins the nonce and timestamp, so whole strings can be
 * compared; the others let the signer choose them and read them back through its getters. The last
 * test goes the other way and takes the token and its secret out of a server's reply.
 */
#include "core/system/OAuthSigner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

using namespace Tessarine::Core;

namespace {

// The worked example of OAuth Core 1.0, appendix A.5 (it signs oauth_version).
OAuthSigner PhotosExample()
{
    OAuthSigner signer;
    signer.SetConsumerKey("dpf43f3p2l4k3l03");
    signer.SetConsumerSecret("kd24iq12o263ja94");
    signer.SetTokenKey("nnpp935s01sl7vtp");
    signer.SetTokenSecret("pfsferu6ol9j7j98");
    // Both values are part of the signed text, so without fixed ones the signature would differ
    // from run to run.
    signer.FixNonceAndTimestampForTesting("kllo9940pd9333jh", "1191242096");
    return signer;
}

TEST(OAuthSignerTest, WorkedExample)
{
    OAuthSigner signer = PhotosExample();
    OAuthSigner::ParamMap params;
    OAuthSigner::AddRawParams("file=vacation.jpg&size=original", true, params);
    // The signature argument is empty because it is not known yet: the base expected below holds
    // the other oauth_ items but no oauth_signature.
    signer.BuildTokenParams(false, std::string(), params, true);
    std::string base;
    ASSERT_TRUE(OAuthSigner::BuildSignatureBase(OAuthSigner::RequestGet, "http://photos.example.net/photos", params, base));
    // Three parts joined by bare '&': method, URL and sorted parameters. Inside the parts the
    // separators are escaped, so "file=vacation.jpg&" appears as "file%3Dvacation.jpg%26".
    EXPECT_EQ(base, "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%3D"
                    "dpf43f3p2l4k3l03%26oauth_nonce%3Dkllo9940pd9333jh%26oauth_signature_method%3DHMAC-SHA1%26"
                    "oauth_timestamp%3D1191242096%26oauth_token%3Dnnpp935s01sl7vtp%26oauth_version%3D1.0%26size%3Doriginal");
    std::string signature;
    ASSERT_TRUE(signer.GetSignature(OAuthSigner::RequestGet, "http://photos.example.net/photos", params, signature));
    EXPECT_EQ(signature, "tR3%2BTy81lMeYAr%2FFid0kMTYa%2FWM%3D"); // tR3+Ty81lMeYAr/Fid0kMTYa/WM=

    std::string header;
    // Here the parameters come from the URL's own query. They count towards the signature, which
    // matches the one above, but are not repeated in the header.
    ASSERT_TRUE(signer.BuildAuthorizationHeader(OAuthSigner::RequestGet,
                                                "http://photos.example.net/photos?file=vacation.jpg&size=original",
                                                std::string(), header, false));
    EXPECT_EQ(header, "Authorization: OAuth oauth_consumer_key=\"dpf43f3p2l4k3l03\",oauth_nonce=\"kllo9940pd9333jh\","
                      "oauth_signature=\"tR3%2BTy81lMeYAr%2FFid0kMTYa%2FWM%3D\",oauth_signature_method=\"HMAC-SHA1\","
                      "oauth_timestamp=\"1191242096\",oauth_token=\"nnpp935s01sl7vtp\",oauth_version=\"1.0\"");
    // 4 is not accepted as a request type; the signature left from the earlier call must be
    // cleared, not kept.
    EXPECT_FALSE(signer.GetSignature(4, "http://photos.example.net/photos", params, signature));
    EXPECT_TRUE(signature.empty());
}

TEST(OAuthSignerTest, HeaderFormAndParameters)
{
    // Empty credentials: six items, no token, the signature made with "&".
    OAuthSigner signer;
    EXPECT_FALSE(signer.HasCredentials());
    std::string header;
    ASSERT_TRUE(signer.BuildAuthorizationHeader(OAuthSigner::RequestGet, "http://h/p?a=1 b", "", header, true));
    const std::string prefix = "Authorization: OAuth ";
    ASSERT_EQ(header.compare(0, prefix.size(), prefix), 0);
    const std::string items = header.substr(prefix.size());
    // The nonce is read only after the header was built, since building it may make a new one.
    const std::string expectedStart = "oauth_consumer_key=\"\",oauth_nonce=\"" + signer.GetNonce() + "\",oauth_signature=\"";
    EXPECT_EQ(items.compare(0, expectedStart.size(), expectedStart), 0) << items;
    EXPECT_NE(items.find("\",oauth_signature_method=\"HMAC-SHA1\",oauth_timestamp=\"" + signer.GetTimeStamp() +
                         "\",oauth_version=\"1.0\""),
              std::string::npos)
        << items;
    EXPECT_EQ(std::count(items.begin(), items.end(), ','), 5);
    EXPECT_EQ(items.find("a="), std::string::npos);

    // The query's value is encoded, the body's is not; the pin only on request.
    OAuthSigner::ParamMap params;
    // Pairs split at their first '=', so "c=x=y" gives c the value "x=y", encoded as "x%3Dy". An
    // item without '=' and the empty one after the last '&' add nothing.
    OAuthSigner::AddRawParams("a=1 b&novalue&c=x=y&", true, params);
    OAuthSigner::AddRawParams("d=1 b", false, params);
    EXPECT_EQ(params, (OAuthSigner::ParamMap{{"a", "1%20b"}, {"c", "x%3Dy"}, {"d", "1 b"}}));
    signer.SetPin("4321");
    signer.BuildTokenParams(true, "sig", params, false);
    EXPECT_EQ(params["oauth_verifier"], "4321");
    EXPECT_EQ(params["oauth_signature"], "sig");
    std::string text;
    EXPECT_FALSE(OAuthSigner::ParamsToString({}, text, "&"));
    // Whole items sorted: "a=2" before "a_b=1" ('=' sorts before '_').
    ASSERT_TRUE(OAuthSigner::ParamsToString({{"a_b", "1"}, {"a", "2"}}, text, "&"));
    EXPECT_EQ(text, "a=2&a_b=1");
}

TEST(OAuthSignerTest, NoncesComeFromTheRandomSource)
{
    OAuthSigner signer;
    // The set drops repeats. Suffixes are below 1000, so a few of the 40 may coincide by chance,
    // which is why the final check asks for more than 20 and not for 40.
    std::set<std::string> nonces;
    for (int i = 0; i < 40; ++i) {
        const long before = long(std::time(nullptr));
        signer.GenerateNonceAndTimestamp();
        const long stamp = std::atol(signer.GetTimeStamp().c_str());
        EXPECT_GE(stamp, before);
        const std::string& nonce = signer.GetNonce();
        ASSERT_EQ(nonce.compare(0, signer.GetTimeStamp().size(), signer.GetTimeStamp()), 0);
        // What follows the timestamp is read as hexadecimal, so the largest suffix allowed is 3e7
        // (999).
        EXPECT_LT(std::strtol(nonce.c_str() + signer.GetTimeStamp().size(), nullptr, 16), 1000);
        nonces.insert(nonce);
    }
    // Seeded with the time, all nonces of one second were the same.
    EXPECT_GT(nonces.size(), 20u);
}

TEST(OAuthSignerTest, TokenReply)
{
    OAuthSigner signer;
    EXPECT_FALSE(signer.ExtractTokenKeySecret(""));
    // The secret comes first on purpose: "oauth_token" is also the start of "oauth_token_secret",
    // so matching by prefix would take s3 for the key.
    ASSERT_TRUE(signer.ExtractTokenKeySecret("oauth_token_secret=s3&oauth_token=t1&user_id=5&screen_name=tess"));
    EXPECT_EQ(signer.GetTokenKey(), "t1");
    EXPECT_EQ(signer.GetTokenSecret(), "s3");
    EXPECT_EQ(signer.GetScreenName(), "tess");
}

} // namespace
