#pragma once
// The booth feed's results pages: one process-wide handler, made with the
// first "Ebay Graph Source" node and gone with the last, serving the runs
// the shared booth receiver has seen ("index.html") and their style sheet
// ("graphs.css") through the web server adapter.

#include "core/web/WebServerRequestHandler.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Tessarine::Core {
class ofxWebServer;
}

namespace Tessarine::Fwd {

class EbayGraphSourceThread;

class EbayWebGui : public Core::WebServerRequestHandler {
public:
    static constexpr int32_t kDefaultPort = 8910;

    EbayWebGui();
    ~EbayWebGui() override;

    // The first user makes and starts the shared handler (when pages are
    // enabled), the last stops and deletes it.
    static void Acquire(EbayGraphSourceThread* thread);
    static void Release();
    static EbayWebGui* GetInstance();
    // Where the pages are served; nothing is served until this is called
    // (the player calls it with its "+boothpage" setting, loopback port 8910
    // unless given; port 0 lets the system choose).
    static void Enable(const std::string& address, int32_t port);
    static void Disable();

    bool Start(const std::string& address, int32_t port);
    void Stop();
    int32_t GetPort() const;

    void HandleGet(Core::WebServerRequest& request, const std::string& uri) override;

    // The page for a query string ("" lists every booth's runs).
    std::string BuildPage(const std::string& query) const;
    static const std::string& StyleSheet();

    EbayGraphSourceThread* m_thread = nullptr; // not owned

private:
    static void SendResponse(Core::WebServerRequest& request, const std::string& body, const char* contentType);

    std::unique_ptr<Core::ofxWebServer> m_server;
};

} // namespace Tessarine::Fwd
