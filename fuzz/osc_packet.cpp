// Fuzz target: one UDP datagram through the OSC listener's decoding into
// the handler's pools, then everything read back after a swap.

#include "core/system/OscHandler.h"
#include "core/system/OscHandlerReceivePacketListener.h"

#include <ip/IpEndpointName.h>

#include <string>

// Feeds the datagram to a listener made for this input, whose handler is shared by all runs in the
// process, so handler state can carry over from one input to the next. Values and text are then
// read back for the four registered addresses, and the recent addresses last.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Tessarine::Core::OscHandler;
    static OscHandler* handler = [] {
        auto* h = new OscHandler();
        h->SetActive(true);
        h->SetTrackRecent(true);
        for (const char* address : {"/a", "/b", "/tess/value", "/title"}) h->RegisterAddress(address);
        return h;
    }();
    Tessarine::Core::OscHandlerReceivePacketListener listener(handler);
    const std::string copy(reinterpret_cast<const char*>(data), size); // the socket's own buffer
    listener.ProcessPacket(copy.data(), int(copy.size()), IpEndpointName());
    handler->SwapBuffers();
    for (const char* address : {"/a", "/b", "/tess/value", "/title"}) {
        const OscHandler::Value* values = nullptr;
        int32_t count = 0;
        // Volatile, so that the values behind the returned pointer are really read.
        volatile uint32_t sum = 0;
        // One call may not return everything: each success gives count values, and the loop asks
        // again until ReadNext returns false.
        while (handler->ReadNext(address, values, count))
            for (int32_t i = 0; i < count; ++i) sum = sum + values[i].m_value;
        std::string text;
        handler->GetText(address, text);
    }
    std::vector<OscHandler::RecentAddress> recent;
    handler->GetRecentAddresses(recent);
    return 0;
}
