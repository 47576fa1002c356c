/*
 * Checks, decodes and delivers one datagram at a time. ProcessPacketAt first has FindMalformation
 * read through the raw bytes and lets oscpack decode the packet when no fault is found; WalkBundle
 * then recurses through bundles down to ProcessMessage, which sorts the arguments into numbers or
 * text and calls the handler. Faults from either stage end in DropPacket, which counts them and
 * logs within a rate limit. The counters are atomic, so they can be read from another thread while
 * packets arrive.
 */
#include "core/system/OscHandlerReceivePacketListener.h"

#include "core/system/LogMessage.h"
#include "core/system/OscHandler.h"

#include <ip/IpEndpointName.h>
#include <osc/OscException.h>

#include <cstring>
#include <exception>
#include <vector>

namespace Tessarine::Core {

namespace {

const char* const kOscHandlerReceivePacketListenerSource = "System\\OscHandler";

constexpr int32_t kWord = 4;

// The bytes 00 00 01 02 give 258. A first byte of 0x80 or more gives a negative number, which both
// callers reject; they also make sure that four bytes are left.
int32_t ReadBigEndian(const char* at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return int32_t((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]));
}

// The length of an OSC string at the offset (its 0 and the padding to a
// multiple of four included), or -1 when it does not end within the bytes
// or its padding is not all zeros. oscpack finds a string's end by looking
// at the last byte of each word only: with zero padding both readings agree.
int32_t PaddedStringLength(const char* data, int32_t offset, int32_t size)
{
    if (offset >= size) return -1;
    const void* zero = std::memchr(data + offset, 0, size_t(size - offset));
    if (!zero) return -1;
    const int32_t length = int32_t(static_cast<const char*>(zero) - (data + offset)) + 1;
    // Rounds up to a whole word: "/abc" takes 5 bytes with its zero, so (5 + 3) / 4 * 4 = 8, while
    // "/ab" takes exactly 4.
    const int32_t padded = (length + kWord - 1) / kWord * kWord;
    if (padded > size - offset) return -1;
    for (int32_t i = length; i < padded; ++i)
        if (data[offset + i] != 0) return -1;
    return padded;
}

// Two positions advance together, tag through the type tags and offset through the argument bytes.
// For "/a" with the tags ",i", the address takes 4 bytes, the tags 4 and the integer 4, so offset
// ends at 12.
const char* FindMessageMalformation(const char* data, int32_t size)
{
    const int32_t addressLength = PaddedStringLength(data, 0, size);
    if (addressLength < 0) return "address without its end or zero padding";
    int32_t offset = addressLength;
    if (offset == size) return nullptr; // no type tags: no arguments
    if (data[offset] != ',') return "type tags missing";
    const int32_t tagsLength = PaddedStringLength(data, offset, size);
    if (tagsLength < 0) return "type tags without their end or zero padding";
    const char* tag = data + offset + 1;
    offset += tagsLength;
    // Needs no bound of its own: PaddedStringLength has already found the zero that ends the tags.
    for (; *tag; ++tag) {
        int32_t length = 0;
        switch (*tag) {
        case 'i': case 'f': case 'c': case 'r': case 'm': length = kWord; break;
        case 'h': case 't': case 'd': length = 2 * kWord; break;
        case 'T': case 'F': case 'N': case 'I': case '[': case ']': length = 0; break;
        case 's': case 'S':
            length = PaddedStringLength(data, offset, size);
            if (length < 0) return "string argument without its end or zero padding";
            break;
        case 'b': {
            if (size - offset < kWord) return "blob size past the end";
            const int32_t bytes = ReadBigEndian(data + offset);
            // Compared with the bytes left before rounding up, so the sum below cannot overflow. A
            // blob of 5 bytes takes 4 + 8 = 12; padding beyond the end is caught after the switch.
            if (bytes < 0 || bytes > size - offset - kWord) return "blob past the end";
            length = kWord + (bytes + kWord - 1) / kWord * kWord;
            break;
        }
        default: return "unknown type tag";
        }
        if (length > size - offset) return "argument past the end";
        offset += length;
    }
    return nullptr;
}

// oscpack takes every datagram that begins with '#' for a bundle.
bool IsBundle(const char* data)
{
    return data[0] == '#';
}

// Depth counts bundles, 1 for the outermost. Messages return before the depth test, so a message
// inside the eighth nested bundle passes while a ninth bundle is refused. The limit also bounds
// the recursion.
const char* FindElementMalformation(const char* data, int32_t size, int32_t depth)
{
    if (size <= 0 || size % kWord != 0) return "size not a positive multiple of four";
    if (!IsBundle(data)) return FindMessageMalformation(data, size);
    if (depth > OscHandlerReceivePacketListener::kMaxBundleDepth) return "bundles nested too deep";
    // "#bundle", its 0 and the time tag; then elements, each its size
    // followed by its bytes.
    if (size < 4 * kWord || std::memcmp(data, "#bundle", 8) != 0) return "bundle without its header";
    // Elements start after the 16 header bytes; a bundle holding one 12-byte message is 16 + 4 +
    // 12 = 32 bytes long. Refusing a size of zero or less makes offset grow on each pass, so the
    // loop ends. A bare header is a valid, empty bundle.
    for (int32_t offset = 4 * kWord; offset < size;) {
        if (size - offset < kWord) return "bundle element size past the end";
        const int32_t elementSize = ReadBigEndian(data + offset);
        offset += kWord;
        if (elementSize <= 0 || elementSize > size - offset) return "bundle element size out of range";
        if (const char* fault = FindElementMalformation(data + offset, elementSize, depth + 1)) return fault;
        offset += elementSize;
    }
    return nullptr;
}

std::string SenderText(const IpEndpointName& endpoint)
{
    char text[IpEndpointName::ADDRESS_AND_PORT_STRING_LENGTH] = {};
    endpoint.AddressAndPortAsString(text);
    return text;
}

} // namespace

OscHandlerReceivePacketListener::OscHandlerReceivePacketListener(OscHandler* handler) : m_handler(handler)
{
    // The string is reused from message to message, so addresses up to this length need no further
    // allocation.
    m_address.reserve(4096);
}

OscHandlerReceivePacketListener::~OscHandlerReceivePacketListener() = default;

const char* OscHandlerReceivePacketListener::FindMalformation(const char* data, int32_t size)
{
    if (!data) return "no bytes";
    return FindElementMalformation(data, size, 1);
}

void OscHandlerReceivePacketListener::DropPacket(const char* reason, const IpEndpointName& remoteEndpoint,
                                                 Clock::time_point now)
{
    // Counted before the limit is asked, so the total includes drops that are not logged;
    // m_dropWarnings counts the records written here.
    ++m_packetsDropped;
    uint64_t quiet = 0;
    if (!m_dropLimit.Admit(now, quiet)) return;
    TESS_LOG(LogLevel::Warning, kOscHandlerReceivePacketListenerSource, "ProcessPacket")
        << "dropped a malformed OSC datagram from " << SenderText(remoteEndpoint) << ": " << reason
        << LogRateLimit::QuietText(quiet);
    ++m_dropWarnings;
}

void OscHandlerReceivePacketListener::ReportQuietDrops(Clock::time_point now)
{
    // Without this call, drops kept quiet would go untold if no further malformed datagram came
    // along to carry their number.
    uint64_t quiet = 0;
    if (m_dropLimit.TakeQuiet(now, quiet))
        TESS_LOG(LogLevel::Warning, kOscHandlerReceivePacketListenerSource, "ProcessPacket")
            << "dropped " << quiet << " more malformed OSC datagrams since the last record";
}

void OscHandlerReceivePacketListener::ProcessPacket(const char* data, int size, const IpEndpointName& remoteEndpoint)
{
    ProcessPacketAt(data, size, remoteEndpoint, Clock::now());
}

void OscHandlerReceivePacketListener::ProcessPacketAt(const char* data, int size, const IpEndpointName& remoteEndpoint,
                                                      Clock::time_point now)
{
    // Such a call leaves the totals alone, whereas a malformed datagram adds to both the drops and
    // the bytes.
    if (!data || size <= 0)
        return;
    // Checked whole before oscpack walks it; oscpack's own exceptions are
    // still caught, per datagram, so the receive loop goes on.
    if (const char* fault = FindMalformation(data, size)) {
        DropPacket(fault, remoteEndpoint, now);
    } else {
        // Messages of a bundle that were handed over before an exception stay delivered.
        try {
            osc::ReceivedPacket packet(data, size);
            if (packet.IsBundle())
                WalkBundle(osc::ReceivedBundle(packet), remoteEndpoint, 1);
            else
                ProcessMessage(osc::ReceivedMessage(packet), remoteEndpoint);
        } catch (const osc::Exception& error) {
            DropPacket(error.what(), remoteEndpoint, now);
        } catch (const std::exception& error) {
            DropPacket(error.what(), remoteEndpoint, now);
        }
    }
    // Counted once handled: whoever sees the total sees the packet's messages.
    m_bytesReceived += size;
}

void OscHandlerReceivePacketListener::ProcessBundle(const osc::ReceivedBundle& bundle,
                                                    const IpEndpointName& remoteEndpoint)
{
    // The overridden signature has no depth, so the walk starts at 1, as it does from
    // ProcessPacketAt.
    WalkBundle(bundle, remoteEndpoint, 1);
}

// Delivers the elements at once and in order; the bundle's time tag is not consulted.
void OscHandlerReceivePacketListener::WalkBundle(const osc::ReceivedBundle& bundle,
                                                 const IpEndpointName& remoteEndpoint, int32_t depth)
{
    // Caught in ProcessPacketAt, which drops the datagram.
    if (depth > kMaxBundleDepth)
        throw osc::MalformedBundleException("bundles nested too deep");
    for (auto element = bundle.ElementsBegin(); element != bundle.ElementsEnd(); ++element) {
        if (element->IsBundle())
            WalkBundle(osc::ReceivedBundle(*element), remoteEndpoint, depth + 1);
        else
            ProcessMessage(osc::ReceivedMessage(*element), remoteEndpoint);
    }
}

void OscHandlerReceivePacketListener::ProcessMessage(const osc::ReceivedMessage& message, const IpEndpointName&)
{
    m_address.assign(message.AddressPattern());

    // The recent table holds floats, so an integer is converted and may be rounded: 16,777,217
    // becomes 16,777,216. A first argument of another kind shows as 0.
    float first = 0.0f;
    if (message.ArgumentCount() > 0) {
        const osc::ReceivedMessageArgument argument = *message.ArgumentsBegin();
        if (argument.IsInt32())
            first = float(argument.AsInt32Unchecked());
        else if (argument.IsFloat())
            first = argument.AsFloatUnchecked();
    }
    // Comes before the registration test, so unregistered addresses appear in the recent table
    // too.
    m_handler->RecordRecent(m_address.c_str(), first);
    // Spares the decoding of arguments nobody reads. The address is compared literally; pattern
    // characters are not expanded.
    if (!m_handler->IsRegistered(m_address.c_str()))
        return;

    // Keeps its capacity between messages, hence the clear before use.
    thread_local std::vector<OscHandler::Value> values;
    values.clear();
    std::string text;
    bool textSeen = false;
    for (auto argument = message.ArgumentsBegin(); argument != message.ArgumentsEnd(); ++argument) {
        if (argument->IsInt32() || argument->IsFloat()) {
            // Numbers beyond the limit are skipped one by one, and the message is still delivered
            // with its first 8192.
            if (int32_t(values.size()) >= OscHandler::kMaxValuesPerMessage)
                continue;
            if (argument->IsInt32())
                values.push_back(OscHandler::Int(argument->AsInt32Unchecked()));
            else
                values.push_back(OscHandler::Float(argument->AsFloatUnchecked()));
        } else if (argument->IsString()) {
            // A later string replaces an earlier one.
            text = argument->AsStringUnchecked();
            textSeen = true;
        }
    }
    // Numbers win over text: the arguments "x", 3 and 0.5 deliver one entry of 3 and 0.5, and "x"
    // is discarded. Text reaches the handler when the message has no numbers.
    if (!values.empty())
        m_handler->ReceiveMessage(m_address.c_str(), values.data(), int32_t(values.size()));
    else if (textSeen)
        m_handler->ReceiveString(m_address.c_str(), text.c_str());
    else {
        // No arguments, or none of the kinds kept: one entry of a single 0.
        const OscHandler::Value zero = OscHandler::Int(0);
        // Gives ReadNext an entry to find, so a bare address still registers as a message.
        m_handler->ReceiveMessage(m_address.c_str(), &zero, 1);
    }
}

} // namespace Tessarine::Core
