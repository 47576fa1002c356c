/*
 * Builds OAuth 1.0 authorization headers and reads tokens out of replies. Request and protocol
 * parameters are collected in one map, turned into a base text, signed with HMAC-SHA1, and the
 * protocol parameters are then written out with the signature. The nonce and time stamp are
 * members, shared by the signing pass and the header pass, so a signer builds one header at a
 * time.
 */
#include "core/system/OAuthSigner.h"

#include "core/system/Base64.h"
#include "core/system/HmacSha1.h"
#include "core/system/UrlEncode.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

namespace Tessarine::Core {

namespace {

const char kConsumerKey[] = "oauth_consumer_key";
const char kNonce[] = "oauth_nonce";
const char kSignature[] = "oauth_signature";
const char kSignatureMethod[] = "oauth_signature_method";
const char kTimestamp[] = "oauth_timestamp";
const char kToken[] = "oauth_token";
const char kVerifier[] = "oauth_verifier";
const char kVersion[] = "oauth_version";
const char kHeaderPrefix[] = "Authorization: OAuth ";

// Calls the function with (name, value) of every "name=value" piece between
// the "&"s of the text.
template <typename Function>
void ForEachPair(const std::string& text, Function function)
{
    size_t start = 0;
    // The bound includes text.size(), so a trailing "&" gives one last empty piece, which has no
    // "=" and is dropped. Once the final piece is handled, start is size + 1 and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(start, end - start);
        // Splits at the first "=", so "a=1&b&c=2=3" gives (a, 1) and (c, 2=3) and skips b.
        const size_t equals = piece.find('=');
        if (equals != std::string::npos) function(piece.substr(0, equals), piece.substr(equals + 1));
        start = end + 1;
    }
}

} // namespace

// BuildTokenParams runs twice: first without a signature, to gather what is signed, then with it,
// to fill the header. Only the first run generates a nonce and time stamp; new ones in the second
// would leave the header disagreeing with its signature.
bool OAuthSigner::BuildAuthorizationHeader(int kind, const std::string& url, const std::string& body,
                                           std::string& header, bool includePin)
{
    header.clear();
    ParamMap params;
    std::string baseUrl = url;
    const size_t query = url.find('?');
    if (query != std::string::npos) {
        baseUrl = url.substr(0, query);
        AddRawParams(url.substr(query + 1), true, params);
    }
    // Insertion order decides name clashes: a body value replaces a query value, and the protocol
    // parameters added next replace both. Body values are taken as given, whereas query values
    // were encoded above.
    AddRawParams(body, false, params);
    BuildTokenParams(includePin, std::string(), params, true);
    std::string signature;
    GetSignature(kind, baseUrl, params, signature);

    // The header carries only the protocol parameters.
    params.clear();
    BuildTokenParams(includePin, signature, params, false);
    std::string text;
    ParamsToString(params, text, ",");
    header = kHeaderPrefix + text;
    return !header.empty();
}

bool OAuthSigner::BuildSignatureBase(int kind, const std::string& baseUrl, const ParamMap& params, std::string& out)
{
    out.clear();
    const char* prefix = kind == RequestGet ? "GET&" : kind == RequestPost ? "POST&" : kind == RequestDelete ? "DELETE&" : nullptr;
    if (!prefix)
        return false;
    std::string paramText;
    ParamsToString(params, paramText, "&");
    // The parameter text is encoded as a whole, so its own "&" and "=" can't be mistaken for the
    // separators between the three parts. Parameters a=1 and b=2 end the base as "&a%3D1%26b%3D2".
    out = prefix + UrlEncode(baseUrl) + "&" + UrlEncode(paramText);
    return true;
}

bool OAuthSigner::GetSignature(int kind, const std::string& baseUrl, const ParamMap& params, std::string& out) const
{
    out.clear();
    std::string base;
    if (!BuildSignatureBase(kind, baseUrl, params, base))
        return false;
    // The "&" stays even without a token secret: consumer secret "abc" alone gives the key "abc&",
    // and with token secret "def" it gives "abc&def".
    std::string key = m_consumerSecret + "&";
    if (!m_tokenSecret.empty()) key += m_tokenSecret;
    uint8_t code[Sha1::kDigestSize];
    HmacSha1().Compute(reinterpret_cast<const uint8_t*>(base.data()), base.size(),
                       reinterpret_cast<const uint8_t*>(key.data()), key.size(), code);
    // Base64 can contain "+", "/" and "=", hence the encoding. The result goes into the header as
    // it is.
    out = UrlEncode(Base64Encode(code, sizeof(code)));
    return !out.empty();
}

bool OAuthSigner::BuildTokenParams(bool includePin, const std::string& signature, ParamMap& params, bool generate)
{
    // Must precede the copies of m_nonce and m_timeStamp below, or the map would carry the
    // previous request's values.
    if (generate) GenerateNonceAndTimestamp();
    params[kConsumerKey] = m_consumerKey;
    params[kNonce] = m_nonce;
    // Left out while signing, since a signature can't cover itself.
    if (!signature.empty()) params[kSignature] = signature;
    params[kSignatureMethod] = "HMAC-SHA1";
    params[kTimestamp] = m_timeStamp;
    if (!m_tokenKey.empty()) params[kToken] = m_tokenKey;
    if (includePin && !m_pin.empty()) params[kVerifier] = m_pin;
    params[kVersion] = "1.0";
    return !params.empty();
}

void OAuthSigner::AddRawParams(const std::string& text, bool encodeValues, ParamMap& params)
{
    if (text.empty())
        return;
    ForEachPair(text, [&](const std::string& name, const std::string& value) {
        params[name] = encodeValues ? UrlEncode(value) : value;
    });
}

bool OAuthSigner::ParamsToString(const ParamMap& params, std::string& out, const std::string& separator)
{
    out.clear();
    if (params.empty())
        return false;
    // The separator also selects the format: "," gives a="1",b="2" for the header, and "&" gives
    // a=1&b=2 for signing.
    const bool quoted = separator == ",";
    std::vector<std::string> items;
    items.reserve(params.size());
    for (const auto& [name, value] : params) items.push_back(quoted ? name + "=\"" + value + "\"" : name + "=" + value);
    std::sort(items.begin(), items.end());
    for (size_t i = 0; i < items.size(); ++i) out += (i ? separator : std::string()) + items[i];
    return !out.empty();
}

void OAuthSigner::GenerateNonceAndTimestamp()
{
    // Keeps both fixed values, so repeated headers for the same input come out identical.
    if (m_fixedNonce)
        return;
    const long seconds = long(std::time(nullptr));
    // The kernel's random source, not a generator seeded with the time:
    // nonces of one second no longer all repeat.
    std::random_device random;
    char text[48];
    // The random part is 0 to 999 in hexadecimal, at most three digits, appended directly to the
    // seconds: 1000 seconds and 255 give "1000ff".
    std::snprintf(text, sizeof(text), "%ld%x", seconds, unsigned(random() % 1000));
    m_nonce = text;
    std::snprintf(text, sizeof(text), "%ld", seconds);
    m_timeStamp = text;
}

bool OAuthSigner::ExtractTokenKeySecret(const std::string& reply)
{
    if (reply.empty())
        return false;
    // Other names are ignored, and a field absent from the reply keeps its earlier value. Values
    // are stored without decoding.
    ForEachPair(reply, [this](const std::string& name, const std::string& value) {
        if (name == kToken) m_tokenKey = value;
        else if (name == "oauth_token_secret") m_tokenSecret = value;
        else if (name == "screen_name") m_screenName = value;
    });
    // True means that the reply had text, not that a token was found in it.
    return true;
}

} // namespace Tessarine::Core
