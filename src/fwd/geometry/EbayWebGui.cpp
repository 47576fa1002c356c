/*
 * Serves the booth results as hand-written HTTP responses. Enable stores the address and port, and
 * the Acquire that takes the user count from 0 to 1 makes the shared object and starts its server,
 * so the settings must be in place before the first user arrives. Start registers the object for
 * two paths; a request then reaches HandleGet, which picks the style sheet or a page from
 * BuildPage and hands it to SendResponse. BuildPage reads the receiver through m_thread and works
 * on copies of runs, so formatting happens outside the receiver's lock. The shared pointer, user
 * count and settings are guarded by g_lock.
 */
#include "fwd/geometry/EbayWebGui.h"

#include "core/system/LogMessage.h"
#include "core/web/ofxWebServer.h"
#include "fwd/geometry/EbayGraphSourceThread.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kEbayWebGuiSource = "EbayGraphSourceNode";
// Equal to EbayGraphSourceThread::kBoothCount; it caps the boothid value and bounds the index loop
// in BuildPage.
constexpr int32_t kBoothCount = 4;
// Indexed by product stage, 0 to 11. A shorter list would still compile and leave null pointers
// for the %s in BuildPage.
constexpr const char* kProducts[BoothRun::kStageCount] = {"Dyson",        "Backpack", "Boots",      "Necklace",
                                                          "Shaver",       "Straightener", "Bike",   "Baby Racer",
                                                          "Onesie",       "Cocktail", "Camera",     "Headphones"};

// Guards the globals below, not the members of the shared object they point to.
std::mutex g_lock;
EbayWebGui* g_ebayWebGuiShared = nullptr;
int32_t g_ebayWebGuiUsers = 0;
bool g_enabled = false;
std::string g_ebayWebGuiAddress = "127.0.0.1";
int32_t g_ebayWebGuiPort = EbayWebGui::kDefaultPort;

// snprintf returns the length the full text would have had, so the result is held to 0 to 511:
// longer text is cut at 511 characters and an encoding error gives an empty string. Keep single
// pieces short and join them with +=, as BuildPage does.
std::string Format(const char* format, auto... values)
{
    char text[512];
    const int n = std::snprintf(text, sizeof(text), format, values...);
    return std::string(text, size_t(std::clamp(n, 0, int(sizeof(text)) - 1)));
}

// The chart is 300 px high for 100 percent. The value comes off the wire as
// any 32-bit integer: it is held to the chart's 0 to 100 before the
// multiply.
int32_t BarHeight(int32_t value) { return std::max(std::clamp(value, 0, 100) * 300 / 100, 20); }

} // namespace

EbayWebGui::EbayWebGui() = default;

EbayWebGui::~EbayWebGui() { Stop(); }

// The user is counted even when pages are disabled, so that Release stays balanced. g_enabled
// matters just for the first user: calling Enable while users exist has no effect until the count
// has gone back to 0.
void EbayWebGui::Acquire(EbayGraphSourceThread* thread)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_ebayWebGuiUsers++ > 0 || !g_enabled) return;
    g_ebayWebGuiShared = new EbayWebGui();
    // Set before Start, because a request can arrive as soon as the handlers are registered.
    g_ebayWebGuiShared->m_thread = thread;
    g_ebayWebGuiShared->Start(g_ebayWebGuiAddress, g_ebayWebGuiPort);
}

void EbayWebGui::Release()
{
    EbayWebGui* ending = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        // An unmatched Release leaves the count at 0 instead of taking it negative.
        if (g_ebayWebGuiUsers <= 0 || --g_ebayWebGuiUsers > 0) return;
        // The pointer is taken out under the lock, so GetInstance stops returning the object
        // before it is deleted. The delete itself comes after the lock is dropped, since it waits
        // for requests and would hold up other callers.
        ending = g_ebayWebGuiShared;
        g_ebayWebGuiShared = nullptr;
    }
    if (!ending) return;
    ending->m_thread = nullptr;
    delete ending; // stops the server and waits for its requests
}

EbayWebGui* EbayWebGui::GetInstance()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_ebayWebGuiShared;
}

void EbayWebGui::Enable(const std::string& address, int32_t port)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_enabled = true;
    g_ebayWebGuiAddress = address;
    g_ebayWebGuiPort = port;
}

// Affects the next first user; a server that is already running goes on.
void EbayWebGui::Disable()
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_enabled = false;
}

// The server stays in a local until it listens and has its handlers, so a failed start leaves
// m_server unchanged and GetPort at 0 on a new object. The log line asks the server for its port,
// since port 0 lets the system choose one.
bool EbayWebGui::Start(const std::string& address, int32_t port)
{
    TESS_LOG(Core::LogLevel::Info, kEbayWebGuiSource, "") << "Starting Web GUI.";
    auto server = std::make_unique<Core::ofxWebServer>();
    if (!server->Start("EbayWebGUI", port, address)) return false; // logged; no pages
    server->AddHandler(this, "/index.html");
    server->AddHandler(this, "/graphs.css");
    TESS_LOG(Core::LogLevel::Info, kEbayWebGuiSource, "") << "Booth pages: listening on " << address << ":" << server->GetPort();
    m_server = std::move(server);
    return true;
}

// Can be called again, or without a successful Start: the destructor relies on that.
void EbayWebGui::Stop()
{
    if (m_server) m_server->Stop();
    m_server.reset();
}

int32_t EbayWebGui::GetPort() const { return m_server ? m_server->GetPort() : 0; }

void EbayWebGui::HandleGet(Core::WebServerRequest& request, const std::string& uri)
{
    if (uri == "/index.html") {
        const std::string page = BuildPage(request.GetQueryString());
        // BuildPage ends its text with two spaces, and the last character is dropped here, so the
        // body sent ends with one.
        SendResponse(request, page.substr(0, page.size() - 1), "text/html");
    } else if (uri == "/graphs.css") {
        SendResponse(request, StyleSheet(), "text/css");
    }
}

// Content-Length has to be the exact byte count of the body written after the head. Both dates are
// the time of the response, and the Etag joins that time and the body size in hexadecimal, so it
// changes from one second to the next even for the same page.
void EbayWebGui::SendResponse(Core::WebServerRequest& request, const std::string& body, const char* contentType)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[64];
    std::strftime(date, sizeof(date), "%a, %d %b %Y %H:%M:%S %Z", &local);
    std::string head = Format("HTTP/1.1 %d %s\r\nDate: %s\r\nLast-Modified: %s\r\nEtag: \"%lx.%lx\"\r\n", 200, "OK",
                              date, date, (unsigned long)now, (unsigned long)body.size());
    head += Format("Content-Type: %s\r\nContent-Length: %" PRIu64 "\r\nConnection: close\r\nAccept-Ranges: bytes\r\n\r\n",
                   contentType, uint64_t(body.size()));
    request.WriteText(head);
    request.WriteBytes(body.data(), body.size());
}

// A non-empty query gives the chart of one run, an empty one the index of kept runs. Without a
// receiver the chart is the empty run and the index has no links.
std::string EbayWebGui::BuildPage(const std::string& query) const
{
    int32_t booth = 0, runNumber = 0;
    // Splits "boothid=2&run=5" at each '&', then at the first '='. A key without '=' gets the
    // value "", which atoi reads as 0; unknown keys are skipped and a repeated key keeps its last
    // value.
    for (size_t start = 0; start < query.size();) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        const std::string key = pair.substr(0, equals);
        const char* value = equals == std::string::npos ? "" : pair.c_str() + equals + 1;
        // Capped above but not below: boothid=9 becomes 3, while -1 stays negative and is caught
        // before GetRun.
        if (key == "boothid") booth = std::min(std::atoi(value), kBoothCount - 1);
        else if (key == "run") runNumber = std::atoi(value);
        start = end + 1;
    }
    // A booth below 0 or a run the booth never had shows the empty run.
    BoothRun run;
    if (!m_thread || booth < 0 || runNumber < 0 || !m_thread->GetRun(booth, runNumber, run)) run = BoothRun();

    std::string page = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n\t<meta charset=\"UTF-8\">\r\n";
    page += Format("\t<title>Booth Data - Booth %d</title>\r\n", run.m_booth + 1);
    page += "\t<link rel=\"stylesheet\" href=\"graphs.css\">\r\n</head>\r\n<body translate=\"no\">\r\n";
    if (!query.empty()) {
        page += "<table id=\"q-graph\">\r\n";
        // Shown numbers count from 1, the query's from 0: boothid=2&run=5 reads "Booth 3, Run 6".
        // The empty run reads "Booth 1, Run 1".
        page += Format("<caption>Results: Booth %d, Run %d</caption>\r\n", run.m_booth + 1, run.m_run + 1);
        page += "<thead>\r\n<tr>\r\n<th></th>\r\n<th class=\"smile\">Smile</th>\r\n<th class=\"brow\">Brow</th>\r\n"
                "</tr>\r\n</thead>\r\n<tbody>\r\n";
        for (int32_t p = 0; p < BoothRun::kStageCount; ++p) {
            page += Format("<tr class=\"qtr\" id=\"prod%d\">\r\n<th scope=\"row\">%s</th>\r\n", p + 1, kProducts[p]);
            page += Format("<td class=\"smile bar\" style=\"height: %dpx; \"><p>%d</p></td>\r\n",
                           BarHeight(run.m_smile[p]), run.m_smile[p]);
            page += Format("<td class=\"brow bar\" style=\"height: %dpx; \"><p>%d</p></td>\r\n",
                           BarHeight(run.m_brow[p]), run.m_brow[p]);
            page += "</tr>\r\n";
        }
        page += "</tbody>\r\n</table>\r\n<div id=\"ticks\">\r\n";
        // Five ticks, 100 down to 20. Each is 59 px plus the sheet's 1 px bottom border, so
        // together they fill the 300 px chart.
        for (int32_t tick = 100; tick >= 20; tick -= 20)
            page += Format("<div class=\"tick\" style=\"height: 59px;\"><p>%d</p></div>\r\n", tick);
        page += "</div>\r\n";
    } else {
        for (int32_t d = 0; d < kBoothCount; ++d) {
            page += Format("Booth %d\r\n<p>\r\n", d);
            // With no receiver both numbers are 0, so the loop that uses m_thread is not entered.
            const int32_t runs = m_thread ? m_thread->GetNumRuns(d) : 0;
            const int32_t first = m_thread ? m_thread->GetFirstRun(d) : 0;
            for (int32_t r = first; r < first + runs; ++r) {
                BoothRun listed;
                // The receiver goes on between these calls and may drop an old run; the booth's
                // list then ends here.
                if (!m_thread->GetRun(d, r, listed)) break;
                page += Format("<a href=\"index.html?boothid=%d&run=%d\">Run %d: %2d:%2d</a><br>\r\n", d, r, r,
                               listed.m_start.m_hour, listed.m_start.m_minute);
            }
            page += "<p>\r\n";
        }
    }
    page += "</body>\r\n</html>\r\n\r\n  ";
    return page;
}

// The chart's layout: a 960 x 300 px area, twelve product columns 80 px
// apart, smile and brow bars side by side, dotted tick lines. System fonts
// only: the page fetches nothing from elsewhere.
const std::string& EbayWebGui::StyleSheet()
{
    // Built once on first use and kept until the process exits, so the returned reference stays
    // valid. The #prod1 to #prod12 rules match the row ids written by BuildPage.
    static const std::string sheet = R"(body { font-family: sans-serif; background: #fff; color: #111; }
#q-graph { display: block; position: relative; width: 960px; height: 300px; margin: 70px auto 110px;
  padding: 0; background: transparent; font-size: 11px; }
#q-graph caption { caption-side: top; width: 960px; text-transform: uppercase; letter-spacing: .5px;
  top: -40px; position: relative; z-index: 10; font-weight: bold; }
#q-graph tr, #q-graph th, #q-graph td { position: absolute; bottom: 0; width: 80px; z-index: 2; margin: 0;
  padding: 0; text-align: center; }
#q-graph td { transition: all .3s ease; }
#q-graph td:hover { background-color: #111; opacity: .9; color: white; }
#q-graph thead tr { left: 100%; top: 50%; bottom: auto; margin: -2.5em 0 0 5em; }
#q-graph thead th { width: 7.5em; height: auto; padding: 0.5em 1em; }
#q-graph thead th.smile { top: 0; left: 0; line-height: 2; }
#q-graph thead th.brow { top: 2.75em; line-height: 2; left: 0; }
#q-graph tbody tr { height: 296px; padding-top: 2px; border-right: 1px dotted #c4c4c4; color: #aaa; }
#prod1 { left: 0; } #prod2 { left: 80px; } #prod3 { left: 160px; } #prod4 { left: 240px; }
#prod5 { left: 320px; } #prod6 { left: 400px; } #prod7 { left: 480px; } #prod8 { left: 560px; }
#prod9 { left: 640px; } #prod10 { left: 720px; } #prod11 { left: 800px; } #prod12 { left: 880px; border-right: none; }
#q-graph tbody th { bottom: -1.75em; vertical-align: top; font-weight: normal; color: #333; }
#q-graph .bar { width: 20px; border: 1px solid; border-bottom: none; color: #000; }
#q-graph .bar p { margin: 5px 0 0; padding: 0; opacity: .4; }
#q-graph .smile { left: 13px; background-color: #39cccc; border-color: transparent; }
#q-graph .brow { left: 37px; background-color: #7fdbff; border-color: transparent; }
#ticks { position: relative; top: -300px; left: 2px; width: 956px; height: 300px; z-index: 1;
  margin-bottom: -300px; font-size: 10px; }
#ticks .tick { position: relative; border-bottom: 1px dotted #c4c4c4; width: 960px; }
#ticks .tick p { position: absolute; left: -5em; top: -0.8em; margin: 0 0 0 0.5em; }
)";
    return sheet;
}

} // namespace Tessarine::Fwd
