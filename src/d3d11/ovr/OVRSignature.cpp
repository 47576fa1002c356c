#include "d3d11/ovr/OVRRuntime.h"

#include <string>

namespace Tessarine::D3D11 {

namespace {

struct ExpectedCertificate {
    const char16_t* issuer;
    const char16_t* subject;
};

// The runtime vendor's signer chain, leaf first.
const ExpectedCertificate kExpectedChains[][3] = {
    {
        {u"DigiCert SHA2 Assured ID Code Signing CA", u"Oculus VR, LLC"},
        {u"DigiCert Assured ID Root CA", u"DigiCert SHA2 Assured ID Code Signing CA"},
        {u"DigiCert Assured ID Root CA", u"DigiCert Assured ID Root CA"},
    },
};

bool Same(const char16_t* a, const char16_t* b)
{
    return a && b && std::u16string(a) == std::u16string(b);
}

} // namespace

int32_t CheckSignerChain(uint32_t expectedChain, const OVRSigner* signer)
{
    if (expectedChain >= sizeof(kExpectedChains) / sizeof(kExpectedChains[0])) return -1;
    if (!signer || !signer->chain || signer->chainLength != 3) return -1;
    for (uint32_t i = 0; i < 3; ++i) {
        const OVRCertificate& certificate = signer->chain[i];
        if ((certificate.selfSigned && !certificate.trustedRoot) || certificate.testCertificate) return -2;
        const ExpectedCertificate& expected = kExpectedChains[expectedChain][i];
        if (!Same(certificate.subject, expected.subject) || !Same(certificate.issuer, expected.issuer)) return -3;
    }
    return 0;
}

int VerifyRuntimeSignature(const char* fullPath)
{
    // Code signatures of runtime libraries are checked by the operating
    // system's trust service, which this platform does not have: no file
    // can be shown to come from the runtime vendor, so none is accepted.
    (void)fullPath;
    return -1;
}

} // namespace Tessarine::D3D11
