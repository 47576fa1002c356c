#pragma once
// OAuth 1.0 request signing with HMAC-SHA1: gathers a request's parameters
// and the protocol parameters, signs them with the consumer and token secrets
// and formats the "Authorization: OAuth ..." header line. The credentials
// start empty; a client sends the header only once a consumer key is set.

#include <map>
#include <string>

namespace Tessarine::Core {

class OAuthSigner {
public:
    enum RequestKind {
        RequestGet = 1,
        RequestPost = 2,
        RequestDelete = 3,
    };
    // Ascending by name; a later value replaces an earlier one.
    using ParamMap = std::map<std::string, std::string>;

    const std::string& GetConsumerKey() const { return m_consumerKey; }
    void SetConsumerKey(const std::string& value) { m_consumerKey = value; }
    const std::string& GetConsumerSecret() const { return m_consumerSecret; }
    void SetConsumerSecret(const std::string& value) { m_consumerSecret = value; }
    const std::string& GetTokenKey() const { return m_tokenKey; }
    void SetTokenKey(const std::string& value) { m_tokenKey = value; }
    const std::string& GetTokenSecret() const { return m_tokenSecret; }
    void SetTokenSecret(const std::string& value) { m_tokenSecret = value; }
    const std::string& GetPin() const { return m_pin; }
    void SetPin(const std::string& value) { m_pin = value; }
    const std::string& GetScreenName() const { return m_screenName; }
    void SetScreenName(const std::string& value) { m_screenName = value; }

    // A consumer key is set: requests are worth signing.
    bool HasCredentials() const { return !m_consumerKey.empty(); }

    // The header line for a request of the kind; the url's query and the
    // body's name=value pairs are signed with the protocol parameters, and
    // the header carries the protocol parameters with the signature.
    bool BuildAuthorizationHeader(int kind, const std::string& url, const std::string& body, std::string& header,
                                  bool includePin);
    // The signature base text: the method, the encoded url and the encoded
    // parameter text. False for an unknown kind.
    static bool BuildSignatureBase(int kind, const std::string& baseUrl, const ParamMap& params, std::string& out);
    // The encoded base64 of the HMAC-SHA1 of the signature base.
    bool GetSignature(int kind, const std::string& baseUrl, const ParamMap& params, std::string& out) const;
    bool BuildTokenParams(bool includePin, const std::string& signature, ParamMap& params, bool generate);
    // name=value pairs joined by "&"; a piece without "=" is skipped.
    static void AddRawParams(const std::string& text, bool encodeValues, ParamMap& params);
    // name=value items (values quoted when the separator is ","), sorted as
    // whole texts and joined by the separator.
    static bool ParamsToString(const ParamMap& params, std::string& out, const std::string& separator);
    // A fresh nonce from the system's random source, and the time stamp.
    void GenerateNonceAndTimestamp();
    // Takes oauth_token, oauth_token_secret and screen_name from a token
    // reply of name=value pairs.
    bool ExtractTokenKeySecret(const std::string& reply);

    const std::string& GetNonce() const { return m_nonce; }
    const std::string& GetTimeStamp() const { return m_timeStamp; }
    // Tests: every later header uses this nonce and time stamp.
    void FixNonceAndTimestampForTesting(const std::string& nonce, const std::string& timeStamp)
    {
        m_nonce = nonce;
        m_timeStamp = timeStamp;
        m_fixedNonce = true;
    }

private:
    std::string m_consumerKey;
    std::string m_consumerSecret;
    std::string m_tokenKey;
    std::string m_tokenSecret;
    std::string m_pin;
    std::string m_nonce;
    std::string m_timeStamp;
    std::string m_screenName;
    bool m_fixedNonce = false;
};

} // namespace Tessarine::Core
