/*
 * Turns one peer's byte stream into changes to the live documents, and document state into
 * messages for the peer. A message is a type, a payload length and the payload. Received bytes
 * pass from m_scratch to m_incoming to m_work, where ProcessPending cuts out whole messages for
 * Dispatch; Receive must run before MoveScratch. Senders fill a CommsWriter and pass it to
 * SendMessage. The layouts written by the Send methods are read field by field in the Handle
 * methods, so both sides must change together.
 */
#include "fxbase/application/CommsConnection.h"

#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "core/system/DiskScope.h"
#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/LogRateLimit.h"
#include "core/system/Socket.h"
#include "fxbase/application/CheckDocumentReferences.h"
#include "fxbase/application/CommsManager.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/NotifyPropertyChanged.h"
#include "fxbase/application/OutputFeedManager.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/RemapResourceId.h"
#include "fxbase/application/Resource.h"
#include "fxbase/application/ResourceImporter.h"
#include "fxbase/application/ResourceManager.h"
#include "fxbase/application/RuntimeNode.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/Time.h"
#include "fxbase/application/TimeSegment.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "fxbase/property/PropertyResource.h"
#include "fxbase/property/PropertyString.h"
#include "platform/os/ByteReader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Tessarine::FXBase {

namespace {

constexpr const char* kCommsConnectionSource = "Application\\CommsManager";
// Stands in for the layer and node GUIDs when a property has no owner node: SendPropertyValue
// writes it in both places, and HandlePropertyValue looks for it in the node's.
constexpr const char* kOutputFeedAddress = "OUTPUTFEEDMAN";
// The widget kind by which a node marks a number property whose channel count travels with its
// value.
constexpr int32_t kWidgetChannelCount = PropertyRequest::WIDGET_GRADIENT;
// More channels than any property holds: such a message is taken as damaged.
constexpr int32_t kMaxChannels = 1024;
// Per key on the wire: time (float and integer), interpolation, tension,
// continuity, bias and two tangents, then the channel values.
constexpr size_t kKeyFixedBytes = 8 * 4;

using Platform::ByteReader;

// The bounds of the records peers can provoke (the manager's; a spare set
// once it is gone).
CommsManager::LogLimits& LogLimits()
{
    // Being static, the spare set gives callers a reference that stays valid without a manager.
    static CommsManager::LogLimits spare;
    CommsManager* manager = CommsManager::GetInstance();
    return manager ? manager->GetLogLimits() : spare;
}

// Writes the bytes to a new or truncated file that is not a link; errno
// tells why not.
bool WriteReceivedFile(const std::filesystem::path& target, const uint8_t* bytes, size_t size)
{
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, instead of
    // writing to the file it points at.
    const int file = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0) return false;
    size_t written = 0;
    // One write may take fewer bytes than asked, so the loop goes on from where the last one
    // stopped; an interrupting signal costs just a retry.
    while (written < size) {
        const ssize_t result = ::write(file, bytes + written, size - written);
        if (result < 0 && errno == EINTR) continue;
        if (result <= 0) break;
        written += size_t(result);
    }
    // close may overwrite errno, so the reason for a failed write is kept across it. When all
    // bytes were written and close itself fails, errno stays as close set it.
    const int writeError = errno;
    const bool closed = ::close(file) == 0;
    if (written < size) errno = writeError;
    return written == size && closed;
}

// Every live document, in list order.
template <typename Visit> void ForEachDocument(Visit visit)
{
    for (int32_t d = 0; d < Document::GetNumDocuments(); ++d)
        if (Document* document = Document::GetDocument(d)) visit(*document);
}

// Every layer of the GUID in the document's scenes, in order; the visit
// returns true to stop.
template <typename Visit> void ForEachLayer(Document& document, const std::string& guid, Visit visit)
{
    for (int32_t s = 0; s < document.GetNumScenes(); ++s) {
        Scene* scene = document.GetScene(s);
        if (!scene) continue;
        for (int32_t l = 0; l < scene->GetNumLayers(); ++l) {
            Layer* layer = scene->GetLayer(l);
            // Several layers may share the GUID, for example one per scene after HandleAddLayer,
            // so the walk goes on until a visit returns true; that ends it for the remaining
            // scenes too.
            if (layer && layer->GetGuid() == guid && visit(*layer)) return;
        }
    }
}

// The node of the first layer of that GUID holding it.
Node* FindNode(Document& document, const std::string& layerGuid, const std::string& nodeGuid)
{
    Node* found = nullptr;
    ForEachLayer(document, layerGuid, [&](Layer& layer) {
        // A layer with the right GUID that lacks the node returns false here, so the next one of
        // that GUID is searched.
        found = layer.FindNodeByGuid(nodeGuid);
        return found != nullptr;
    });
    return found;
}

Property* FindInSubGroup(const PropertyManager& manager, const char* topName, const std::string& groupName,
                         const std::string& propertyName)
{
    PropertyGroup* top = manager.FindGroup(topName);
    PropertyGroup* group = top ? top->FindSubGroup(groupName) : nullptr;
    return group ? group->FindProperty(propertyName) : nullptr;
}

// Searches in a fixed order, and the first match wins: the node's own groups, then those under
// Materials, then, for a node with sub-nodes, those under Nodes. A message carries just the name
// of the property's parent group, so the level has to be found here.
Property* FindNodeProperty(Node& node, const std::string& groupName, const std::string& propertyName)
{
    if (Property* property = node.FindProperty(groupName, propertyName)) return property;
    if (Property* property = FindInSubGroup(node, "Materials", groupName, propertyName)) return property;
    if (node.GetNumSubNodes() > 0) return FindInSubGroup(node, "Nodes", groupName, propertyName);
    return nullptr;
}

// A message does not say which top group holds an output feed property, so the top groups are
// tried in turn and the first match is taken.
Property* FindOutputFeedProperty(OutputFeedManager* manager, const std::string& groupName,
                                 const std::string& propertyName)
{
    if (!manager) return nullptr;
    for (int32_t g = 0; g < manager->GetNumGroups(); ++g) {
        PropertyGroup* top = manager->GetGroup(g);
        PropertyGroup* group = top ? top->FindSubGroup(groupName) : nullptr;
        if (Property* property = group ? group->FindProperty(propertyName) : nullptr) return property;
    }
    return nullptr;
}

// Decides whether a channel count stands before the channel values. ReadAndApplyValue and
// WritePropertyValue both ask it, each about its own side's property, so sender and receiver must
// come to the same answer or the payload is read out of step.
bool AnswersChannelCount(Property* property)
{
    PropertyRequest request(PropertyRequest::REQUEST_WIDGET_KIND, property);
    Node* node = property->GetOwnerNode();
    if (node) node->DescribeProperty(request);
    return request.m_widgetKind == kWidgetChannelCount;
}

// One key as read, held apart from the track until the whole value has proved complete. Channels
// the message does not carry stay 0.
struct WireKey {
    float m_time = 0.0f;
    int32_t m_intTime = 0;
    int32_t m_interpolation = 0;
    float m_tension = 0.0f;
    float m_continuity = 0.0f;
    float m_bias = 0.0f;
    float m_tangents[2] = {0.0f, 0.0f};
    float m_values[Core::KeyframeKey::kMaxValues] = {};
};

// Reads the number value of the property kind; false when the payload
// ends early or is implausible (nothing is then changed).
struct NumberValue {
    int32_t m_channels = 0;
    std::vector<float> m_values;
    int32_t m_keyCount = 0;
    int32_t m_pre = 0;
    int32_t m_post = 0;
    std::vector<WireKey> m_keys;
};

// Fills a separate value and leaves the property alone; ApplyNumberValue runs only after this
// returns true. The counts are compared with the bytes that remain before memory is taken for
// them.
bool ReadNumberValue(ByteReader& reader, PropertyNumber& property, bool withCount, NumberValue& value)
{
    // Without a count on the wire, the receiver's own channel count sets the layout.
    value.m_channels = withCount ? reader.I32() : property.GetNumChannels();
    if (!reader.Ok() || value.m_channels < 0 || value.m_channels > kMaxChannels) return false;
    if (size_t(value.m_channels) * 4 > reader.Remaining()) return false;
    value.m_values.resize(size_t(value.m_channels));
    for (float& v : value.m_values) v = reader.F32();
    value.m_keyCount = reader.I32();
    if (!reader.Ok() || value.m_keyCount < 0) return false;
    if (value.m_keyCount == 0) return true;
    value.m_pre = reader.I32();
    value.m_post = reader.I32();
    const size_t keyBytes = kKeyFixedBytes + size_t(value.m_channels) * 4;
    // Dividing the remaining bytes avoids a product that could overflow. With 3 channels a key
    // takes 32 + 12 = 44 bytes, so 100 remaining bytes allow 2 keys and a count of 3 is refused.
    if (!reader.Ok() || size_t(value.m_keyCount) > reader.Remaining() / keyBytes) return false;
    value.m_keys.resize(size_t(value.m_keyCount));
    for (WireKey& key : value.m_keys) {
        key.m_time = reader.F32();
        key.m_intTime = reader.I32();
        key.m_interpolation = reader.I32();
        key.m_tension = reader.F32();
        key.m_continuity = reader.F32();
        key.m_bias = reader.F32();
        key.m_tangents[0] = reader.F32();
        key.m_tangents[1] = reader.F32();
        for (int32_t c = 0; c < value.m_channels; ++c) {
            const float v = reader.F32();
            // Values past kMaxValues are read and let go; without the read, the keys after this
            // one would be read from the wrong place.
            if (c < int32_t(Core::KeyframeKey::kMaxValues)) key.m_values[c] = v;
        }
    }
    return reader.Ok();
}

// Copies a fully read value onto the property: channel values first, then the track, whose present
// keys are reused in list order before new ones are made.
void ApplyNumberValue(PropertyNumber& property, const NumberValue& value)
{
    if (value.m_channels != property.GetNumChannels()) property.ResizeChannels(value.m_channels);
    // The count is asked again after the resize, so the loop stays within both the message and
    // what the property then has.
    const int32_t channels = std::min<int32_t>(value.m_channels, property.GetNumChannels());
    for (int32_t c = 0; c < channels; ++c) property.SetChannelValue(value.m_values[size_t(c)], c);

    // A key count of 0 means the sender has no keys, so the receiver's track is taken away as
    // well.
    if (value.m_keyCount == 0) {
        property.SetKeyframe(nullptr);
        return;
    }
    // When no track can be made, the channel values set above remain in force.
    if (!property.GetKeyframe() && !property.CreateKeyframes(false)) return;
    Core::Keyframe* track = property.GetKeyframe();
    track->SetPreBehaviour(value.m_pre);
    track->SetPostBehaviour(value.m_post);
    std::vector<Core::KeyframeKey*> keys;
    // The pointers are gathered first, since the loop below needs the keys by index while it adds
    // to the same list.
    for (Core::KeyframeKey* key = track->GetFirstKey(); key; key = key->GetNext()) keys.push_back(key);
    // The copy must stop at kMaxValues, the size of WireKey's array. If the track has 3 channels
    // and the message carried 2, the third value becomes the 0 that WireKey starts with.
    const uint32_t trackChannels = std::min(track->GetNumChannels(), Core::KeyframeKey::kMaxValues);
    for (size_t i = 0; i < value.m_keys.size(); ++i) {
        Core::KeyframeKey* key = i < keys.size() ? keys[i] : nullptr;
        if (!key) {
            key = track->CreateKey();
            track->AddKey(key, false);
        }
        const WireKey& wire = value.m_keys[i];
        key->m_interpolation = wire.m_interpolation;
        key->m_tension = wire.m_tension;
        key->m_continuity = wire.m_continuity;
        key->m_bias = wire.m_bias;
        key->m_inTangent[0] = wire.m_tangents[0];
        key->m_outTangent[0] = wire.m_tangents[1];
        key->SetTime(wire.m_intTime);
        key->SetTime(wire.m_time);
        for (uint32_t c = 0; c < trackChannels; ++c) key->m_values[c] = wire.m_values[c];
    }
    // Reused keys were given new times where they stood in the list, so the order has to be
    // restored once all are written.
    track->SortKeys();
}

// Reads the value of a property of any kind from the reader and applies
// it; false when the payload did not hold it.
bool ReadAndApplyValue(ByteReader& reader, Property& property, bool withKeys)
{
    // The payload does not name the property's kind; the receiver's own property decides how the
    // bytes are read.
    switch (property.GetPropertyType()) {
    case Property::KIND_STRING: {
        std::string text;
        if (!CommsConnection::ReadString(reader, text)) return false;
        static_cast<PropertyString&>(property).FromString(text);
        return true;
    }
    case Property::KIND_RESOURCE: {
        const int32_t id = reader.I32();
        if (!reader.Ok()) return false;
        static_cast<PropertyResource&>(property).SetValue(id);
        return true;
    }
    case Property::KIND_NUMBER: {
        auto& number = static_cast<PropertyNumber&>(property);
        // The form used for resources: no count and no keys, just as many floats as the property
        // has channels. They are all read before the first one is set.
        if (!withKeys) {
            std::vector<float> values(size_t(number.GetNumChannels()));
            if (values.size() * 4 > reader.Remaining()) return false;
            for (float& v : values) v = reader.F32();
            for (size_t c = 0; c < values.size(); ++c) number.SetChannelValue(values[c], int32_t(c));
            return true;
        }
        NumberValue value;
        if (!ReadNumberValue(reader, number, AnswersChannelCount(&property), value)) return false;
        ApplyNumberValue(number, value);
        return true;
    }
    default: return false;
    }
}

// The order is left, right, top, bottom, and ReadRect must follow it.
void WriteRect(CommsWriter& writer, const Node::GraphRect& rect)
{
    writer.WriteInt(rect.m_left);
    writer.WriteInt(rect.m_right);
    writer.WriteInt(rect.m_top);
    writer.WriteInt(rect.m_bottom);
}

Node::GraphRect ReadRect(ByteReader& reader)
{
    Node::GraphRect rect;
    rect.m_left = reader.I32();
    rect.m_right = reader.I32();
    rect.m_top = reader.I32();
    rect.m_bottom = reader.I32();
    return rect;
}

// The document the project replies describe.
Document* ReplyDocument()
{
    if (Document* current = Document::GetCurrentDocument()) return current;
    return Document::GetNumDocuments() > 0 ? Document::GetDocument(0) : nullptr;
}

// Every node of every layer of every scene of the reply document, in
// order, until the visit fails.
template <typename Visit> bool ForEachReplyNode(Visit visit)
{
    Document* document = ReplyDocument();
    // Having no document counts as a failure, just as a refused visit does.
    if (!document) return false;
    for (int32_t s = 0; s < document->GetNumScenes(); ++s) {
        Scene* scene = document->GetScene(s);
        for (int32_t l = 0; scene && l < scene->GetNumLayers(); ++l) {
            std::vector<Node*> nodes;
            scene->GetLayer(l)->CollectNodes(nodes);
            for (Node* node : nodes)
                if (!visit(node)) return false;
        }
    }
    return true;
}

std::string LayerGuidOf(Node* node)
{
    Layer* layer = node ? node->GetLayer() : nullptr;
    return layer ? layer->GetGuid() : std::string();
}

// A node as messages name it: its layer's GUID, then its own.
void WriteNodeAddress(CommsWriter& writer, Node* node)
{
    writer.WriteString(LayerGuidOf(node));
    writer.WriteString(node->GetGuid());
}

// The start and end of the first time segment (0 and 0 without one).
void WriteFirstSegment(CommsWriter& writer, const Time& time)
{
    const TimeSegment* segment = time.GetNumSegments() > 0 ? time.GetSegment(0) : nullptr;
    writer.WriteInt(segment ? segment->GetStart() : 0);
    writer.WriteInt(segment ? segment->GetEnd() : 0);
}

struct LinkSet {
    std::vector<std::string> m_childLinks;
    std::vector<InputLink> m_inputLinks;
};

// Reads the texts behind two counts the caller has already read. HandleNodeLinks calls it with 0
// child links for the node itself, whose two lists each follow their own count, and with both
// counts for a sub-node, where the counts stand together.
bool ReadLinkSet(ByteReader& reader, int32_t childCount, int32_t inputCount, LinkSet& set)
{
    // Each text takes at least its 0 byte: counts past the payload are damage.
    if (childCount < 0 || inputCount < 0 || size_t(childCount) > reader.Remaining() ||
        size_t(inputCount) > reader.Remaining() / 3)
        return false;
    set.m_childLinks.resize(size_t(childCount));
    for (std::string& guid : set.m_childLinks)
        if (!CommsConnection::ReadString(reader, guid)) return false;
    // A link has three texts, so the check above allows at most a third as many links as bytes
    // remain: 10 bytes allow 3.
    set.m_inputLinks.resize(size_t(inputCount));
    for (InputLink& link : set.m_inputLinks)
        if (!CommsConnection::ReadString(reader, link.m_inputName) || !CommsConnection::ReadString(reader, link.m_guid) ||
            !CommsConnection::ReadString(reader, link.m_childId))
            return false;
    return true;
}

// Writes no count; the caller does that first. ReadLinkSet expects the same order of input name,
// GUID and sub-node id.
void WriteInputLinks(CommsWriter& writer, const std::vector<InputLink>& links)
{
    for (const InputLink& link : links) {
        writer.WriteString(link.m_inputName);
        writer.WriteString(link.m_guid);
        writer.WriteString(link.m_childId);
    }
}

} // namespace

// --- writer ----------------------------------------------------------------------

void CommsWriter::WriteString(const std::string& text)
{
    // A text carries no 0 byte of its own: the receiver would cut it there.
    const size_t length = std::min(text.size(), std::strlen(text.c_str()));
    // The text goes out without its terminator, which is added below even for an empty text, so
    // that ReadString finds an end.
    WriteBytes(text.data(), length);
    m_bytes.push_back(0);
}

// Writes the lowest byte first whatever the machine's own order: 258 becomes 2, 1, 0, 0. The
// shifts work on an unsigned copy, so negative values pass too; -1 becomes four bytes of 255.
void CommsWriter::WriteInt(int32_t value)
{
    const uint32_t bits = uint32_t(value);
    for (int32_t i = 0; i < 4; ++i) m_bytes.push_back(uint8_t(bits >> (8 * i)));
}

// Sends the bit pattern through WriteInt, so floats share its byte order: 1.0 is 0x3F800000 and
// becomes 0, 0, 128, 63.
void CommsWriter::WriteFloat(float value)
{
    int32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    WriteInt(bits);
}

void CommsWriter::WriteBytes(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
}

// --- connection --------------------------------------------------------------------

CommsConnection::CommsConnection(Core::Socket* socket, const std::string& projectName, uint32_t bufferSize)
    : m_projectName(projectName), m_socket(socket), m_scratch(size_t(kScratchSize)),
      m_bufferSize(std::max<uint32_t>(bufferSize, uint32_t(kHeaderSize)))
{
}

CommsConnection::~CommsConnection() = default;

// Gives the socket up for good. A second call finds m_socket null and does nothing, and later
// sends and receives return false.
void CommsConnection::CloseSocket()
{
    if (m_socket) m_socket->Close();
    m_socket.reset();
}

void CommsConnection::Leave()
{
    // The order is goodbye, then reading what the peer has sent, then closing. Closing a TCP
    // socket with unread bytes can make the system reset the connection, and the goodbye could be
    // lost with it.
    SendGoodbye();
    // A failed goodbye has already closed the socket, hence the test of m_socket. The limit of 16
    // reads keeps a peer that goes on sending from holding this up.
    for (int32_t read = 0; read < 16 && m_socket && m_socket->ReceiveFrom(m_scratch.data(), kScratchSize) > 0; ++read) {
    }
    m_scratchLength = 0;
    CloseSocket();
}

// Does one read from the socket into m_scratch, for MoveScratch to pass on. False means that the
// connection is gone; true with m_scratchLength at 0 means that nothing was waiting or that there
// was no room.
bool CommsConnection::Receive()
{
    m_scratchLength = 0;
    if (!m_socket) return false;
    const int32_t room = GetReceiveRoom();
    if (room == 0) return true; // read once the main thread has taken what waits
    const int32_t received = m_socket->ReceiveFrom(m_scratch.data(), room);
    if (received < 0) {
        m_closed = 1;
        return false;
    }
    if (received == 0 && PeerHungUp()) {
        m_closed = 1;
        return false;
    }
    m_bytesReceived += received;
    m_scratchLength = received;
    return true;
}

bool CommsConnection::PeerHungUp() const
{
    // A non-blocking receive reports nothing waiting both for a quiet peer
    // and for one that closed its end; only the latter reads end-of-stream.
    if (!m_socket || !m_socket->HasHandle()) return false;
    // MSG_PEEK leaves a waiting byte in place for the next Receive, and MSG_DONTWAIT keeps the
    // call from blocking. A quiet peer gives -1 here, a waiting byte 1 and an ended stream 0.
    char byte = 0;
    return ::recv(m_socket->GetHandle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

void CommsConnection::MoveScratch()
{
    // ProcessPending raises this on each call, so it counts the calls since the last move.
    m_idlePolls = 0;
    // Both steps see the same bytes: the first follows where messages begin and end, for the time
    // limits, and the second queues the bytes for parsing. The length is cleared afterwards so
    // that nothing is queued twice.
    FollowFraming(m_scratch.data(), size_t(m_scratchLength), Clock::now());
    AppendIncoming(m_scratch.data(), size_t(m_scratchLength));
    m_scratchLength = 0;
}

// Tracks message boundaries in the raw stream without keeping the payload. A header may arrive in
// pieces and one block may hold several messages, so the loop runs until the block is used up.
// After a header announcing 10 bytes and 6 bytes of payload, m_payloadLeft is 4 and m_inMessage
// stays true until the other 4 arrive.
void CommsConnection::FollowFraming(const uint8_t* data, size_t size, Clock::time_point now)
{
    if (size == 0) return;
    m_lastReceived = now;
    while (size > 0) {
        // A message's clock starts with its first header byte, and later pieces do not restart it;
        // IsMessageOverdue measures from here.
        if (!m_inMessage) {
            m_inMessage = true;
            m_messageBegan = now;
        }
        if (m_headerFill < kHeaderSize) {
            const size_t take = std::min(size, size_t(kHeaderSize - m_headerFill));
            std::memcpy(m_header + m_headerFill, data, take);
            m_headerFill += int32_t(take);
            data += take;
            size -= take;
            if (m_headerFill < kHeaderSize) break;
            // A negative length ends the stream on the main thread; here it
            // just ends the message.
            const int32_t length = ByteReader(m_header, size_t(kHeaderSize)).I32At(4);
            m_payloadLeft = length > 0 ? uint64_t(length) : 0;
        }
        // For a message without payload this takes 0 bytes, and the message ends at once below.
        const size_t take = size_t(std::min<uint64_t>(size, m_payloadLeft));
        m_payloadLeft -= take;
        data += take;
        size -= take;
        if (m_payloadLeft == 0) {
            m_inMessage = false;
            m_headerFill = 0;
        }
    }
}

void CommsConnection::AskToLeave(Clock::time_point now)
{
    m_leaving = true;
    m_askedToLeave = now;
}

bool CommsConnection::HasLeft(Clock::time_point now, Clock::duration limit) const
{
    if (!m_leaving) return false;
    // The connection has left when no message is half received and both buffers are empty, or when
    // the limit has passed since AskToLeave. The limit keeps an unfinished message from holding
    // the connection open.
    return (!m_inMessage && m_incoming.empty() && m_work.empty()) || now - m_askedToLeave > limit;
}

// Between messages nothing can be late, so a quiet peer is not overdue however long it waits.
bool CommsConnection::IsMessageOverdue(Clock::time_point now, Clock::duration limit) const
{
    return m_inMessage && now - m_messageBegan > limit;
}

// Restarts both clocks while reading is held back for lack of room, so that the wait is not
// counted against a peer whose bytes were not being read.
void CommsConnection::WaitForRoom(Clock::time_point now)
{
    m_lastReceived = now;
    if (m_inMessage) m_messageBegan = now;
}

void CommsConnection::AppendIncoming(const void* data, size_t size)
{
    // The block is taken whole or not at all, and the buffer is not filled to the brim: with a
    // size of 100 and 60 bytes queued, 39 more fit and 40 do not.
    if (m_incoming.size() + size >= m_bufferSize) return; // does not fit: dropped
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_incoming.insert(m_incoming.end(), bytes, bytes + size);
}

// Handles the whole messages in m_work, then refills m_work from m_incoming, then turns over the
// profiler captures. Parsing comes before the refill, so bytes moved in one call are first looked
// at in the next.
void CommsConnection::ProcessPending(Clock::time_point deadline)
{
    // Handled bytes are counted here and erased in one go after the loop, so a call with many
    // messages shifts the rest of the buffer once.
    size_t consumed = 0;
    while (!m_closed && m_work.size() - consumed >= size_t(kHeaderSize)) {
        // The deadline is tested only after a first message, so a waiting whole message is handled
        // even when the time is already up and the queue keeps moving.
        if (consumed > 0 && Clock::now() >= deadline) break; // the rest in the next frame
        ByteReader header(m_work.data() + consumed, size_t(kHeaderSize));
        const int32_t type = header.I32();
        const int32_t length = header.I32();
        // The constructor keeps m_bufferSize at least kHeaderSize, so the subtraction cannot wrap.
        // With 8 header bytes and a buffer of 1024, a payload of 1016 is the longest accepted.
        if (length < 0 || uint32_t(length) > m_bufferSize - uint32_t(kHeaderSize)) {
            // Such a message can never complete: the stream is unusable.
            uint64_t quiet = 0;
            if (LogLimits().Of("connections closed for a message that can never complete").Admit(quiet))
                TESS_LOG(1, kCommsConnectionSource, "") << "Comms Manager: closing a connection that announced a message of "
                                         << length << " bytes." << Core::LogRateLimit::QuietText(quiet);
            m_closed = 1;
            CloseSocket();
            break;
        }
        // The payload has not fully arrived. Its header stays in m_work and is read again in the
        // next call.
        if (m_work.size() - consumed - size_t(kHeaderSize) < size_t(length)) break;
        Dispatch(type, m_work.data() + consumed + kHeaderSize, length);
        consumed += size_t(kHeaderSize) + size_t(length);
    }
    m_work.erase(m_work.begin(), m_work.begin() + std::ptrdiff_t(consumed));
    // What does not fit yet stays in incoming; the comms thread reads no
    // more from the peer until it has room.
    const size_t room = m_bufferSize > m_work.size() ? m_bufferSize - m_work.size() : 0;
    // With a buffer of 1024 and 1000 bytes still in m_work, 24 of the waiting bytes move over.
    const auto moved = std::ptrdiff_t(std::min(room, m_incoming.size()));
    m_work.insert(m_work.end(), m_incoming.begin(), m_incoming.begin() + moved);
    m_incoming.erase(m_incoming.begin(), m_incoming.begin() + moved);
    ++m_idlePolls;

    // HandleProfilerCapture fills m_receivedCapture during the loop above. It is handed over on
    // each call, so m_latestCapture is empty after a call in which no capture came.
    m_latestCapture.Clear();
    m_latestCapture.CopyFrom(m_receivedCapture);
    m_receivedCapture.Clear();
    // The capture is cleared whether or not the send succeeded, so it is offered to the peer once.
    if (m_outgoingCapture.GetEntries().GetCount() > 0) {
        SendProfilerCapture(m_outgoingCapture);
        m_outgoingCapture.Clear();
    }
}

void CommsConnection::Dispatch(int32_t type, const uint8_t* payload, int32_t length)
{
    // The reader is bounded to this payload, so a message that is too short cannot run on into the
    // next one.
    ByteReader reader(payload, size_t(std::max(length, 0)));
    // These types mark the peer as an editor; requests, document times, project names, profiler
    // captures, goodbyes and heartbeats do not. The mark is set before the payload is read, so a
    // damaged message counts too.
    switch (type) {
    case COMMS_PROPERTY_VALUE:
    case COMMS_NODE_LINKS:
    case COMMS_ADD_NODE:
    case COMMS_REMOVE_NODE:
    case COMMS_NODE_STATE:
    case COMMS_NODE_VISIBILITY:
    case COMMS_ADD_LAYER:
    case COMMS_LAYER_STATE:
    case COMMS_RESOURCE:
    case COMMS_REMOVE_RESOURCE:
    case COMMS_FILE:
    case COMMS_SELECTION:
    case COMMS_TRANSPORT:
    case COMMS_PROFILING: m_editor = true; break;
    default: break;
    }
    switch (type) {
    case COMMS_PROPERTY_VALUE: HandlePropertyValue(reader); break;
    case COMMS_NODE_LINKS: HandleNodeLinks(reader); break;
    case COMMS_REQUEST_PROPERTY_VALUES: SendAllPropertyValues(); break;
    case COMMS_ADD_NODE: HandleAddNode(reader); break;
    case COMMS_REMOVE_NODE: HandleRemoveNode(reader); break;
    case COMMS_NODE_STATE: HandleNodeState(reader); break;
    case COMMS_NODE_VISIBILITY: HandleNodeVisibility(reader); break;
    case COMMS_REQUEST_DOCUMENT_TIMES: SendDocumentTimes(); break;
    case COMMS_DOCUMENT_TIMES: HandleDocumentTimes(reader); break;
    case COMMS_REQUEST_PROJECT: SendProject(); break;
    case COMMS_ADD_LAYER: HandleAddLayer(reader); break;
    case COMMS_LAYER_STATE: HandleLayerState(reader); break;
    case COMMS_RESOURCE: HandleResource(reader); break;
    case COMMS_REMOVE_RESOURCE: HandleRemoveResource(reader); break;
    case COMMS_REQUEST_PROJECT_NAME: SendProjectName(); break;
    case COMMS_PROJECT_NAME: {
        std::string name;
        if (ReadString(reader, name)) m_projectName = name;
        break;
    }
    case COMMS_FILE: HandleFile(reader); break;
    // Also stops the loop in ProcessPending, so messages queued behind the goodbye are not
    // handled.
    case COMMS_GOODBYE: m_closed = 1; break;
    case COMMS_SELECTION: {
        std::string selection;
        if (ReadString(reader, selection)) m_selection = selection == "none" ? std::string() : selection;
        break;
    }
    case COMMS_TRANSPORT: {
        const int32_t time = reader.I32();
        const bool flagA = reader.I32() != 0;
        const bool flagB = reader.I32() != 0;
        // One test after the three reads covers them all. A short message leaves the last
        // transport state as it was and marks nothing as pending.
        if (!reader.Ok()) break;
        m_transportTime = time;
        m_transportFlagA = flagA;
        m_transportFlagB = flagB;
        m_transportPending = true;
        break;
    }
    case COMMS_PROFILER_CAPTURE: HandleProfilerCapture(reader); break;
    case COMMS_PROFILING: {
        const int32_t on = reader.I32();
        if (reader.Ok()) m_profilingRequested = on != 0;
        break;
    }
    default: break; // heartbeats and unknown types
    }
}

// Takes the text up to the next 0 byte and steps past that byte: from a, b, 0, c it returns ab and
// leaves the reader at c. Without a 0 byte in the rest of the payload, the reader is marked as
// failed and the text is left alone.
bool CommsConnection::ReadString(ByteReader& reader, std::string& text)
{
    const uint8_t* start = reader.Here();
    const size_t remaining = reader.Remaining();
    // memchr must not be given a null pointer even for 0 bytes, so an empty rest is settled
    // without calling it.
    const void* end = remaining ? std::memchr(start, 0, remaining) : nullptr;
    if (!end) {
        reader.Fail();
        return false;
    }
    const size_t length = size_t(static_cast<const uint8_t*>(end) - start);
    text.assign(reinterpret_cast<const char*>(start), length);
    reader.Skip(length + 1);
    return true;
}

// --- handlers ----------------------------------------------------------------------

void CommsConnection::HandlePropertyValue(ByteReader& reader)
{
    std::string layerGuid, nodeGuid, groupName, propertyName, defaultText;
    if (!ReadString(reader, layerGuid) || !ReadString(reader, nodeGuid) || !ReadString(reader, groupName) ||
        !ReadString(reader, propertyName) || !ReadString(reader, defaultText))
        return;
    const int32_t artnetLocation = reader.I32();
    const bool userRange = reader.I32() != 0;
    const float minimum = reader.F32();
    const float maximum = reader.F32();
    if (!reader.Ok()) return;
    // Marks where the value begins. Everything before it is read once and shared by the documents.
    const size_t valueStart = reader.Position();

    ForEachDocument([&](Document& document) {
        Node* node = FindNode(document, layerGuid, nodeGuid);
        Property* property = nullptr;
        if (node)
            property = FindNodeProperty(*node, groupName, propertyName);
        else if (nodeGuid == kOutputFeedAddress)
            property = FindOutputFeedProperty(document.GetOutputFeedManager(), groupName, propertyName);
        if (!property) return;
        // Each document reads the value anew: its property decides the layout.
        ByteReader value(reader.Here() - reader.Position(), reader.Size());
        // Here() less Position() is the start of the payload, and valueStart is counted from
        // there, so it fits the new reader.
        value.Seek(valueStart);
        property->SetDefaultText(defaultText);
        property->SetArtnetLocation(artnetLocation);
        property->SetUseUserMinMax(userRange);
        property->SetUserMinMax(minimum, maximum);
        if (!ReadAndApplyValue(value, *property, true)) return;
        // The owner node is told after the property has been evaluated with its new value, not
        // before.
        property->Evaluate(0.0f, true);
        if (Node* owner = property->GetOwnerNode()) owner->OnPropertyChanged(property);
    });
}

void CommsConnection::HandleNodeLinks(ByteReader& reader)
{
    std::string layerGuid, nodeGuid;
    if (!ReadString(reader, layerGuid) || !ReadString(reader, nodeGuid)) return;
    // The whole message is read into plain lists before a node is touched. Applying it starts by
    // clearing the old links, so a message that ended early would otherwise leave a node with part
    // of its links.
    LinkSet own;
    const int32_t childCount = reader.I32();
    if (!reader.Ok() || childCount < 0 || size_t(childCount) > reader.Remaining()) return;
    own.m_childLinks.resize(size_t(childCount));
    for (std::string& guid : own.m_childLinks)
        if (!ReadString(reader, guid)) return;
    LinkSet inputs;
    const int32_t inputCount = reader.I32();
    if (!reader.Ok() || !ReadLinkSet(reader, 0, inputCount, inputs)) return;
    own.m_inputLinks = std::move(inputs.m_inputLinks);
    std::vector<LinkSet> children;
    // The sub-node part may be absent. The sub-nodes then keep their links, while the node's own
    // are still replaced.
    if (reader.Remaining() > 0) {
        const int32_t count = reader.I32();
        // Each sub-node takes at least its two counts, 8 bytes, so 20 remaining bytes allow 2.
        if (!reader.Ok() || count < 0 || size_t(count) > reader.Remaining() / 8) return;
        children.resize(size_t(count));
        for (LinkSet& child : children) {
            const int32_t links = reader.I32();
            const int32_t inputCountOfChild = reader.I32();
            if (!reader.Ok() || !ReadLinkSet(reader, links, inputCountOfChild, child)) return;
        }
    }

    ForEachDocument([&](Document& document) {
        Node* node = FindNode(document, layerGuid, nodeGuid);
        if (!node) return;
        node->ClearChildLinks();
        node->ClearInputLinks();
        for (const std::string& guid : own.m_childLinks)
            if (!guid.empty()) node->AddChildLink(guid);
        for (const InputLink& link : own.m_inputLinks)
            if (!link.m_guid.empty()) node->AddInputLink(link.m_guid, link.m_childId, link.m_inputName);
        // Sub-nodes are matched by position. Entries beyond the records this node has are ignored,
        // and records beyond the message keep their links.
        const int32_t count = std::min<int32_t>(int32_t(children.size()), node->GetNumChildNodes());
        for (int32_t c = 0; c < count; ++c) {
            Node::ChildNode* record = node->GetChildNode(c);
            if (!record) continue;
            record->m_childLinks.clear();
            for (const std::string& guid : children[size_t(c)].m_childLinks) record->m_childLinks.push_back({guid, ""});
            record->m_inputLinks.clear();
            for (const InputLink& link : children[size_t(c)].m_inputLinks)
                if (!link.m_guid.empty()) record->m_inputLinks.push_back(link);
        }
        // A link made while the document plays may close a loop of input
        // links as one read from a file may: it is dropped with its record
        // before the run-time graph is built again.
        if (Layer* layer = node->GetLayer()) {
            DropInputLinkLoops(layer);
            layer->RebuildNodeMaps();
        }
    });
}

void CommsConnection::HandleAddNode(ByteReader& reader)
{
    std::string layerGuid, classId, nodeGuid;
    if (!ReadString(reader, layerGuid) || !ReadString(reader, classId) || !ReadString(reader, nodeGuid)) return;
    const Node::GraphRect rect = ReadRect(reader);
    if (!reader.Ok()) return;
    ForEachDocument([&](Document& document) {
        // Each layer of that GUID gets a new node of its own, since the visit returns false after
        // adding one.
        ForEachLayer(document, layerGuid, [&](Layer& layer) {
            Node* node = document.CreateEffect(classId);
            // The class cannot be made in this document, so its other layers are not tried.
            if (!node) return true;
            // The peer's GUID is set before the node joins the layer, because the maps are rebuilt
            // right after and later messages find the node by it.
            node->SetGuid(nodeGuid);
            node->SetGraphRect(rect);
            layer.AddNode(node);
            layer.RebuildNodeMaps();
            LayerChangeEvent change;
            change.m_layer = &layer;
            document.SendEvent(change);
            node->Release();
            return false;
        });
    });
}

void CommsConnection::HandleRemoveNode(ByteReader& reader)
{
    std::string layerGuid, nodeGuid;
    if (!ReadString(reader, layerGuid) || !ReadString(reader, nodeGuid)) return;
    ForEachDocument([&](Document& document) {
        ForEachLayer(document, layerGuid, [&](Layer& layer) {
            Node* node = layer.FindNodeByGuid(nodeGuid);
            // A layer that lacks the node or does not delete it sends no event, and the walk goes
            // on to further layers of the GUID.
            if (!node || !layer.DeleteNode(node)) return false;
            layer.RebuildNodeMaps();
            LayerChangeEvent change;
            change.m_layer = &layer;
            document.SendEvent(change);
            return false;
        });
    });
}

void CommsConnection::HandleNodeState(ByteReader& reader)
{
    std::string layerGuid, nodeGuid;
    if (!ReadString(reader, layerGuid) || !ReadString(reader, nodeGuid)) return;
    const bool visible = reader.I32() != 0;
    const int32_t start = reader.I32();
    const int32_t end = reader.I32();
    const Node::GraphRect rect = ReadRect(reader);
    if (!reader.Ok()) return;
    ForEachDocument([&](Document& document) {
        Node* node = FindNode(document, layerGuid, nodeGuid);
        if (!node) return;
        node->SetVisible(visible);
        // The flag goes to the document node and, where there is one, to its run-time node, so
        // that the two agree.
        if (RuntimeNode* sceneNode = node->GetSceneNode()) sceneNode->SetEnabled(visible);
        // WriteFirstSegment sends 0 and 0 for a node without a segment; here such a node has
        // nothing to set, and none is made for it.
        if (node->GetTime().GetNumSegments() > 0) {
            TimeSegment* segment = node->GetTime().GetSegment(0);
            segment->SetStart(start);
            segment->SetEnd(end);
        }
        node->SetGraphRect(rect);
        if (Layer* layer = node->GetLayer()) layer->RebuildNodeMaps();
    });
}

// The light form of HandleNodeState: time, rectangle and the layer's maps are left alone.
void CommsConnection::HandleNodeVisibility(ByteReader& reader)
{
    std::string layerGuid, nodeGuid;
    if (!ReadString(reader, layerGuid) || !ReadString(reader, nodeGuid)) return;
    const bool visible = reader.I32() != 0;
    if (!reader.Ok()) return;
    ForEachDocument([&](Document& document) {
        Node* node = FindNode(document, layerGuid, nodeGuid);
        if (!node) return;
        node->SetVisible(visible);
        if (RuntimeNode* sceneNode = node->GetSceneNode()) sceneNode->SetEnabled(visible);
    });
}

void CommsConnection::HandleDocumentTimes(ByteReader& reader)
{
    const int32_t count = reader.I32();
    // Each document takes three floats, 12 bytes, so 40 remaining bytes allow 3. A larger count is
    // refused before the list is allocated.
    if (!reader.Ok() || count < 0 || size_t(count) > reader.Remaining() / 12) return;
    std::vector<DocumentTimes> times(static_cast<size_t>(count));
    for (DocumentTimes& t : times) {
        t.m_time = reader.F32();
        t.m_frameDuration = reader.F32();
        t.m_third = reader.F32();
    }
    // The earlier list is replaced whole, with an empty one if the peer has no document.
    m_peerDocumentCount = count;
    m_peerDocumentTimes = std::move(times);
    m_peerTimesReceived = true;
}

void CommsConnection::HandleAddLayer(ByteReader& reader)
{
    std::string guid;
    if (!ReadString(reader, guid)) return;
    ForEachDocument([&](Document& document) {
        for (int32_t s = 0; s < document.GetNumScenes(); ++s) {
            Scene* scene = document.GetScene(s);
            if (!scene) continue;
            // Each scene gets a Layer object of its own, all under the same GUID. The time segment
            // is put in at once because HandleLayerState sets times only on a segment that exists.
            auto* layer = new Layer();
            layer->SetGuid(guid);
            layer->SetName("");
            auto* segment = new TimeSegment();
            segment->SetRange(0, 500);
            layer->GetTime().AddSegment(segment);
            scene->AddLayer(layer); // the scene takes the reference
        }
    });
}

void CommsConnection::HandleLayerState(ByteReader& reader)
{
    std::string guid, name;
    if (!ReadString(reader, guid) || !ReadString(reader, name)) return;
    const int32_t start = reader.I32();
    const int32_t end = reader.I32();
    const bool visible = reader.I32() != 0;
    const int32_t colour = reader.I32();
    if (!reader.Ok()) return;
    ForEachDocument([&](Document& document) {
        // Returning true stops at the first layer of the GUID, so one layer in each document takes
        // the state.
        ForEachLayer(document, guid, [&](Layer& layer) {
            layer.SetName(name);
            if (layer.GetTime().GetNumSegments() > 0) {
                TimeSegment* segment = layer.GetTime().GetSegment(0);
                segment->SetStart(start);
                segment->SetEnd(end);
            }
            layer.SetVisible(visible);
            layer.SetColour(colour);
            return true;
        });
    });
}

void CommsConnection::HandleResource(ByteReader& reader)
{
    std::string classId;
    if (!ReadString(reader, classId)) return;
    const int32_t id = reader.I32();
    const int32_t count = reader.I32();
    if (!reader.Ok() || count < 0) return;
    const size_t listStart = reader.Position();
    // The files a peer sent before (as received files) are what the new
    // resource names: they are found in the receive folder, on the disk,
    // while it loads.
    std::string receiveFolder = GetReceiveFolder();
    std::replace(receiveFolder.begin(), receiveFolder.end(), '/', '\\');
    Core::DiskScope disk;
    // Pushed once around all documents and popped at the end. A return inside the visit leaves
    // just the lambda, so the pop is still reached.
    Core::PushSearchFolder(receiveFolder);
    ForEachDocument([&](Document& document) {
        ResourceImporter* importer = document.CreateResourceImporter(classId);
        if (!importer) return;
        ByteReader list(reader.Here() - reader.Position(), reader.Size());
        list.Seek(listStart);
        for (int32_t i = 0; i < count && list.Ok(); ++i) {
            std::string name, defaultText;
            if (!ReadString(list, name) || !ReadString(list, defaultText)) break;
            // The list is fetched again for each name, so it reflects the values set so far.
            std::vector<Property*> properties;
            importer->CollectProperties(properties);
            auto found = std::find_if(properties.begin(), properties.end(),
                                      [&](Property* p) { return p && p->GetName() == name; });
            // A property this importer lacks has a value of unknown size:
            // the rest of the list cannot be read.
            if (found == properties.end() || !ReadAndApplyValue(list, **found, false)) break;
        }
        Resource* resource = nullptr;
        // An unknown name ends the loop with the reader still Ok, so the resource is made from the
        // values read up to there. A text that is cut short fails the reader, and nothing is made.
        if (list.Ok() && importer->CreateResource(&resource) && resource) {
            resource->SetId(id);
            ResourceManager* manager = document.GetResourceManager();
            if (manager) {
                // The order matters: the old resource is looked up before the new one with the
                // same id is added, references are remapped while both exist, and then the old one
                // is released.
                if (Resource* old = manager->FindResource(id)) {
                    RemapResourceId remap(old, resource, false);
                    document.Accept(&remap);
                    manager->RemoveAndReleaseResource(old);
                }
                manager->AddResource(resource);
                // Sent once the new resource is in the manager, so that whoever reacts to the
                // notice can look the id up.
                NotifyPropertyChanged notify(id);
                document.Accept(&notify);
            }
            resource->Release();
        }
        importer->Release();
    });
    Core::PopSearchFolder();
}

void CommsConnection::HandleRemoveResource(ByteReader& reader)
{
    const int32_t id = reader.I32();
    if (!reader.Ok()) return;
    ForEachDocument([&](Document& document) {
        ResourceManager* manager = document.GetResourceManager();
        Resource* resource = manager ? manager->FindResource(id) : nullptr;
        if (!resource) return;
        // With a null target, references to the resource are remapped to nothing while it still
        // exists. It is released after that, and the notice for its id comes last.
        RemapResourceId remap(resource, nullptr, false);
        document.Accept(&remap);
        manager->RemoveAndReleaseResource(resource);
        NotifyPropertyChanged notify(id);
        document.Accept(&notify);
    });
}

// Names the one folder where HandleFile writes and HandleResource looks. XDG_DATA_HOME counts if
// it is absolute, then HOME if it is not empty, else /tmp; with just HOME=/home/u the result is
// /home/u/.local/share/tessarine/received/. The closing slash is relied on by MapReceivedPath,
// which adds lengths, and by HandleFile, which takes its parent_path.
std::string CommsConnection::GetReceiveFolder()
{
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        base = data;
    else if (const char* home = std::getenv("HOME"); home && home[0])
        base = std::string(home) + "/.local/share";
    else
        base = "/tmp";
    return base + "/tessarine/received/";
}

// Turns the peer's path into one relative to the receive folder, or returns an empty text and, if
// refusal is given, stores the reason there. For example ./tex//a.png becomes tex/a.png, while
// tex/../a.png is refused.
std::string CommsConnection::MapReceivedPath(const std::string& path, const char** refusal)
{
    const auto refuse = [refusal](const char* why) {
        if (refusal) *refusal = why;
        return std::string();
    };
    std::string relative = path;
    // On this platform a backslash is an ordinary character in a file name. It has to become a
    // slash before the checks, or a\..\b would pass as one single name.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (relative.empty()) return refuse("an empty name");
    if (relative[0] == '/') return refuse("an absolute path");
    if (relative.size() >= 2 && relative[1] == ':') return refuse("a drive");
    if (relative.find('\0') != std::string::npos) return refuse("a 0 byte");
    std::string mapped;
    size_t start = 0;
    std::string part;
    // The test is <= so that a text ending in a slash yields one last empty part: a/ gives a and
    // then an empty part, by which the check after the loop sees that no file is named.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        part = relative.substr(start, end - start);
        // Refused wherever it stands, even in a/../b, which would stay inside; so no folder levels
        // need counting.
        if (part == "..") return refuse("a \"..\" that climbs");
        // NAME_MAX does not count the terminating 0, so a part of exactly that length passes.
        if (part.size() > NAME_MAX) return refuse("a name longer than the file system takes");
        // Empty parts and single dots are left out, so mapped has no leading or doubled slash.
        if (!part.empty() && part != ".") mapped += (mapped.empty() ? "" : "/") + part;
        start = end + 1;
    }
    // "dir/", "dir/." and "." name a folder, not a file.
    if (mapped.empty() || part.empty() || part == ".") return refuse("the name of a folder");
    // PATH_MAX counts the terminating 0, so the two lengths together must stay below it.
    if (GetReceiveFolder().size() + mapped.size() >= PATH_MAX) return refuse("a path longer than the file system takes");
    return mapped;
}

void CommsConnection::HandleFile(ByteReader& reader)
{
    // The checks run from cheap to costly: the message, the path, then the budget. The disk is
    // written last, so a refusal by one of them leaves nothing behind.
    CommsManager::LogLimits& limits = LogLimits();
    // Start of the names under which refusals are limited. Each reason has a name of its own, so
    // many refusals of one kind do not use up the records of another.
    const std::string refused = "received files refused ";
    uint64_t quiet = 0;
    std::string path;
    const bool named = ReadString(reader, path);
    const int32_t length = reader.I32();
    // reader.Ok() covers the path read above as well. A null result means that the payload is
    // shorter than the length it announces.
    const uint8_t* bytes = reader.Ok() && length >= 0 ? reader.Take(size_t(length)) : nullptr;
    if (!named || !bytes) {
        if (limits.Of(refused + "whose message ends early").Admit(quiet))
            TESS_LOG(1, kCommsConnectionSource, "")
                    << "Comms Manager: refusing a received file whose message ends early or has a length of " << length
                    << ": " << Core::QuotePeerText(path) << Core::LogRateLimit::QuietText(quiet);
        return;
    }
    const char* refusal = "";
    const std::string relative = MapReceivedPath(path, &refusal);
    if (relative.empty()) {
        if (limits.Of(refused + "outside the receive folder (" + refusal + ")").Admit(quiet))
            TESS_LOG(1, kCommsConnectionSource, "")
                    << "Comms Manager: refusing a received file outside the receive folder (" << refusal
                    << "): " << Core::QuotePeerText(path) << Core::LogRateLimit::QuietText(quiet);
        return;
    }
    const std::filesystem::path folder = GetReceiveFolder();
    const std::filesystem::path target = folder / relative;
    std::error_code error;
    // The file charges its blocks and a block for each folder it makes,
    // less the file it replaces.
    uint64_t charge = CommsManager::ReceiveCharge(uint64_t(length));
    // Walks up from the target's folder to the receive folder and charges a block for each folder
    // that is not there yet: for a/b/c.png with neither a nor b present, 2 blocks. The folder text
    // ends in a slash, so its parent_path is the receive folder itself and not the one above.
    for (std::filesystem::path parent = target.parent_path();
         parent != folder.parent_path() && parent.has_relative_path() && !std::filesystem::exists(parent, error);
         parent = parent.parent_path())
        charge += CommsManager::kReceiveBlock;
    // The charge of the file about to be overwritten is passed along, so that sending the same
    // file again does not count twice against the budget.
    const uint64_t replaced = std::filesystem::is_regular_file(target, error)
                                      ? CommsManager::ReceiveCharge(std::filesystem::file_size(target, error))
                                      : 0;
    CommsManager* manager = CommsManager::GetInstance();
    uint64_t held = 0;
    // Room is taken before anything is created on the disk. Without a manager there is no budget
    // to ask.
    if (manager && !manager->TakeReceiveRoom(charge, replaced, held)) {
        if (limits.Of(refused + "past the budget").Admit(quiet))
            TESS_LOG(1, kCommsConnectionSource, "")
                    << "Comms Manager: refusing a received file past the budget of " << manager->GetReceiveBudget()
                    << " bytes for received files (" << held << " bytes held, " << charge
                    << " more): " << Core::QuotePeerText(path) << Core::LogRateLimit::QuietText(quiet);
        return;
    }
    std::filesystem::create_directories(target.parent_path(), error);
    if (error || !WriteReceivedFile(target, bytes, size_t(length))) {
        // The reason is put into a text at once, since the calls that follow may change errno. The
        // error code speaks for the folders, errno for the file.
        const std::string why = error ? error.message() : std::string(std::strerror(errno));
        if (manager) manager->GiveBackReceiveRoom(charge, replaced);
        if (limits.Of(refused + "that cannot be written").Admit(quiet))
            TESS_LOG(1, kCommsConnectionSource, "")
                    << "Comms Manager: refusing a received file that cannot be written (" << why
                    << "): " << Core::QuotePeerText(path) << Core::LogRateLimit::QuietText(quiet);
    }
}

void CommsConnection::HandleProfilerCapture(ByteReader& reader)
{
    const int32_t frame = reader.I32();
    const int32_t count = reader.I32();
    if (!reader.Ok()) return;
    // Of several captures in one ProcessPending call, the last one replaces those before it.
    m_receivedCapture.Clear();
    m_receivedCapture.SetFrameNumber(uint32_t(frame));
    // A negative count reads nothing. The count may exceed the entries that follow, since
    // SendProfilerCapture stops at the size limit; reading the next name then fails, and the
    // entries before it are kept.
    for (int32_t i = 0; i < count && reader.Position() < size_t(kProfilerPayloadLimit); ++i) {
        Core::ProfilerCaptureEntry entry;
        if (!ReadString(reader, entry.m_name)) break;
        entry.m_parentIndex = reader.I32();
        entry.m_cpuMilliseconds = reader.F32();
        entry.m_gpuMilliseconds = reader.F32();
        if (!reader.Ok()) break;
        // A parent has to stand before its child. The entry about to be added will have the index
        // GetCount(), so a parent index equal to that or above it becomes -1, as for a first entry
        // that names parent 0.
        if (entry.m_parentIndex >= int32_t(m_receivedCapture.GetEntries().GetCount())) entry.m_parentIndex = -1;
        m_receivedCapture.AddEntry(entry);
    }
}

// --- senders -----------------------------------------------------------------------

bool CommsConnection::SendMessage(int32_t type, const void* payload, int32_t length)
{
    // A negative result from the socket further down closes it and leaves m_socket null, so later
    // sends end here at once.
    if (!m_socket) return false;
    CommsWriter header;
    header.WriteInt(type);
    header.WriteInt(length);
    if (m_socket->SendTo(header.GetData(), kHeaderSize) < 0) {
        CloseSocket();
        return false;
    }
    m_bytesSent += kHeaderSize;
    // Requests, goodbyes and heartbeats end here: they are a header with length 0.
    if (length <= 0) return true;
    const auto* bytes = static_cast<const uint8_t*>(payload);
    int32_t sent = 0;
    // The socket may take fewer bytes than offered, so the loop goes on from the first unsent one.
    while (sent < length) {
        const int32_t result = m_socket->SendTo(bytes + sent, length - sent);
        if (result < 0) {
            CloseSocket();
            return false;
        }
        if (result == 0) return false;
        sent += result;
        m_bytesSent += result;
    }
    return true;
}

// Writes the form that ReadAndApplyValue reads when given the same withKeys. For 3 channels
// without a count and with 2 keys, that is 12 bytes of values, 4 of key count, 8 of behaviours and
// 2 times 44 of keys, 112 in all.
void CommsConnection::WritePropertyValue(CommsWriter& writer, Property* property, bool withKeys)
{
    switch (property->GetPropertyType()) {
    case Property::KIND_STRING: writer.WriteString(static_cast<PropertyString*>(property)->GetValue()); break;
    case Property::KIND_RESOURCE: writer.WriteInt(static_cast<PropertyResource*>(property)->GetValue()); break;
    case Property::KIND_NUMBER: {
        auto* number = static_cast<PropertyNumber*>(property);
        const int32_t channels = number->GetNumChannels();
        if (withKeys && AnswersChannelCount(property)) writer.WriteInt(channels);
        for (int32_t c = 0; c < channels; ++c) writer.WriteFloat(number->GetChannelValue(c));
        if (!withKeys) break;
        Core::Keyframe* track = property->GetKeyframe();
        writer.WriteInt(track ? int32_t(track->GetNumKeys()) : 0);
        if (!track) break;
        writer.WriteInt(track->GetPreBehaviour());
        writer.WriteInt(track->GetPostBehaviour());
        for (Core::KeyframeKey* key = track->GetFirstKey(); key; key = key->GetNext()) {
            writer.WriteFloat(key->GetFTime());
            writer.WriteInt(key->GetTime());
            writer.WriteInt(key->m_interpolation);
            writer.WriteFloat(key->m_tension);
            writer.WriteFloat(key->m_continuity);
            writer.WriteFloat(key->m_bias);
            writer.WriteFloat(key->m_inTangent[0]);
            writer.WriteFloat(key->m_outTangent[0]);
            // A key carries one value per channel of the property, 0 past kMaxValues, because the
            // receiver works out the size of a key from the channel count.
            for (int32_t c = 0; c < channels; ++c)
                writer.WriteFloat(c < int32_t(Core::KeyframeKey::kMaxValues) ? key->m_values[c] : 0.0f);
        }
        break;
    }
    default: break;
    }
}

bool CommsConnection::SendPropertyValue(Property* property)
{
    if (!property) return false;
    Node* node = property->GetOwnerNode();
    std::string layerGuid = kOutputFeedAddress;
    std::string nodeGuid = kOutputFeedAddress;
    if (node) {
        layerGuid = LayerGuidOf(node);
        nodeGuid = node->GetGuid();
    }
    CommsWriter writer;
    writer.WriteString(layerGuid);
    writer.WriteString(nodeGuid);
    PropertyGroup* group = property->GetParentGroup();
    writer.WriteString(group ? group->GetName() : std::string());
    writer.WriteString(property->GetName());
    writer.WriteString(property->GetDefaultText());
    writer.WriteInt(property->GetArtnetLocation());
    writer.WriteBool(property->GetUseUserMinMax());
    writer.WriteFloat(property->GetUserMin());
    writer.WriteFloat(property->GetUserMax());
    WritePropertyValue(writer, property, true);
    return SendMessage(COMMS_PROPERTY_VALUE, writer);
}

bool CommsConnection::SendNodeLinks(Node* node)
{
    if (!node) return false;
    CommsWriter writer;
    WriteNodeAddress(writer, node);
    writer.WriteInt(node->GetNumChildLinks());
    for (int32_t i = 0; i < node->GetNumChildLinks(); ++i) writer.WriteString(node->GetChildLink(i).m_guid);
    writer.WriteInt(node->GetNumInputLinks());
    for (int32_t i = 0; i < node->GetNumInputLinks(); ++i) WriteInputLinks(writer, {node->GetInputLink(i)});
    writer.WriteInt(node->GetNumChildNodes());
    for (int32_t c = 0; c < node->GetNumChildNodes(); ++c) {
        Node::ChildNode* record = node->GetChildNode(c);
        // A missing record goes out as two counts of 0. The receiver matches sub-nodes by
        // position, so leaving it out would shift those after it.
        const size_t links = record ? record->m_childLinks.size() : 0;
        const size_t inputs = record ? record->m_inputLinks.size() : 0;
        writer.WriteInt(int32_t(links));
        writer.WriteInt(int32_t(inputs));
        if (!record) continue;
        for (const ChildLink& link : record->m_childLinks) writer.WriteString(link.m_guid);
        WriteInputLinks(writer, record->m_inputLinks);
    }
    return SendMessage(COMMS_NODE_LINKS, writer);
}

bool CommsConnection::SendAddNode(Node* node)
{
    // An instance gets false, the same answer as a failed send, so SendProject tests IsInstance
    // itself before calling.
    if (!node || node->IsInstance()) return false;
    CommsWriter writer;
    writer.WriteString(LayerGuidOf(node));
    writer.WriteString(node->GetClassId());
    writer.WriteString(node->GetGuid());
    WriteRect(writer, node->GetOwnGraphRect());
    return SendMessage(COMMS_ADD_NODE, writer);
}

bool CommsConnection::SendRemoveNode(Node* node)
{
    if (!node) return false;
    CommsWriter writer;
    WriteNodeAddress(writer, node);
    return SendMessage(COMMS_REMOVE_NODE, writer);
}

bool CommsConnection::SendNodeState(Node* node)
{
    if (!node) return false;
    CommsWriter writer;
    WriteNodeAddress(writer, node);
    writer.WriteBool(node->GetVisible());
    WriteFirstSegment(writer, node->GetTime());
    WriteRect(writer, node->GetOwnGraphRect());
    return SendMessage(COMMS_NODE_STATE, writer);
}

bool CommsConnection::SendNodeVisibility(Node* node)
{
    if (!node) return false;
    CommsWriter writer;
    WriteNodeAddress(writer, node);
    writer.WriteBool(node->GetVisible());
    return SendMessage(COMMS_NODE_VISIBILITY, writer);
}

bool CommsConnection::SendRequestDocumentTimes()
{
    return SendMessage(COMMS_REQUEST_DOCUMENT_TIMES, nullptr, 0);
}

bool CommsConnection::SendDocumentTimes()
{
    CommsWriter writer;
    writer.WriteInt(Document::GetNumDocuments());
    for (int32_t d = 0; d < Document::GetNumDocuments(); ++d) {
        // The number of triples must match the count already written, so without a manager the
        // times still go out, as 0.
        float time = 0.0f, duration = 0.0f;
        if (CommsManager* manager = CommsManager::GetInstance())
            manager->GetDocumentTimes(Document::GetDocument(d), time, duration);
        writer.WriteFloat(time);
        writer.WriteFloat(duration);
        // Nothing is measured for the third float, but HandleDocumentTimes reads three per
        // document.
        writer.WriteFloat(0.0f);
    }
    return SendMessage(COMMS_DOCUMENT_TIMES, writer);
}

bool CommsConnection::SendRequestProject()
{
    return SendMessage(COMMS_REQUEST_PROJECT, nullptr, 0);
}

bool CommsConnection::SendAddLayer(Layer* layer)
{
    if (!layer) return false;
    CommsWriter writer;
    writer.WriteString(layer->GetGuid());
    return SendMessage(COMMS_ADD_LAYER, writer);
}

bool CommsConnection::SendLayerState(Layer* layer)
{
    if (!layer) return false;
    CommsWriter writer;
    writer.WriteString(layer->GetGuid());
    writer.WriteString(layer->GetName());
    WriteFirstSegment(writer, layer->GetTime());
    writer.WriteBool(layer->GetVisible());
    writer.WriteInt(layer->GetColour());
    return SendMessage(COMMS_LAYER_STATE, writer);
}

bool CommsConnection::SendResource(Resource* resource)
{
    ResourceImporter* importer = resource ? resource->GetImporter() : nullptr;
    if (!importer) return false;
    // Files go first, because HandleResource looks for them in the receive folder while the
    // resource loads. A file that cannot be sent does not stop the resource message.
    if (!resource->IsOffline()) {
        std::vector<std::string> files;
        importer->GetFiles(files);
        for (const std::string& file : files) SendFile(file);
    }
    std::vector<Property*> properties;
    importer->CollectProperties(properties);
    CommsWriter writer;
    writer.WriteString(importer->GetClassId());
    writer.WriteInt(resource->GetId());
    writer.WriteInt(int32_t(properties.size()));
    for (Property* property : properties) {
        writer.WriteString(property->GetName());
        writer.WriteString(property->GetDefaultText());
        WritePropertyValue(writer, property, false);
    }
    return SendMessage(COMMS_RESOURCE, writer);
}

bool CommsConnection::SendRemoveResource(int32_t resourceId)
{
    CommsWriter writer;
    writer.WriteInt(resourceId);
    return SendMessage(COMMS_REMOVE_RESOURCE, writer);
}

bool CommsConnection::SendRequestProjectName()
{
    return SendMessage(COMMS_REQUEST_PROJECT_NAME, nullptr, 0);
}

bool CommsConnection::SendProjectName()
{
    CommsWriter writer;
    writer.WriteString(m_projectName.empty() ? std::string("Unnamed Project") : m_projectName);
    return SendMessage(COMMS_PROJECT_NAME, writer);
}

bool CommsConnection::SendFile(const std::string& path)
{
    Core::FileStream file;
    if (!file.Open(path, true, false)) return false;
    const uint64_t size = file.GetSize();
    // Tested before the buffer is allocated, since the file is held in memory whole and goes out
    // as one message. An empty file is not sent.
    if (size == 0 || size >= uint64_t(kMaxSendFileSize)) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A short read, as when the file shrinks in the meantime, sends nothing rather than a message
    // with a wrong length.
    if (file.Read(bytes.data(), size) != size) return false;
    CommsWriter writer;
    writer.WriteString(path);
    writer.WriteInt(int32_t(size));
    writer.WriteBytes(bytes.data(), bytes.size());
    return SendMessage(COMMS_FILE, writer);
}

bool CommsConnection::SendGoodbye()
{
    return SendMessage(COMMS_GOODBYE, nullptr, 0);
}

bool CommsConnection::SendSelection(const std::string& selection)
{
    CommsWriter writer;
    // Dispatch turns the word none back into an empty selection.
    writer.WriteString(selection.empty() ? std::string("none") : selection);
    return SendMessage(COMMS_SELECTION, writer);
}

bool CommsConnection::SendHeartbeat()
{
    return SendMessage(COMMS_HEARTBEAT, nullptr, 0);
}

bool CommsConnection::SendTransport(double time, bool flagA, bool flagB)
{
    CommsWriter writer;
    // The time goes out as a whole number cut toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    writer.WriteInt(int32_t(std::trunc(time)));
    writer.WriteBool(flagA);
    writer.WriteBool(flagB);
    return SendMessage(COMMS_TRANSPORT, writer);
}

bool CommsConnection::SendProfilerCapture(const Core::ProfilerCapture& capture)
{
    const auto& entries = capture.GetEntries();
    CommsWriter writer;
    writer.WriteInt(int32_t(capture.GetFrameNumber()));
    writer.WriteInt(int32_t(entries.GetCount()));
    // The limit is tested before each entry, so the last one written may run past it.
    for (int32_t i = 0; i < int32_t(entries.GetCount()) && writer.GetLength() < kProfilerPayloadLimit; ++i) {
        writer.WriteString(entries[i].m_name);
        writer.WriteInt(entries[i].m_parentIndex);
        writer.WriteFloat(float(entries[i].m_cpuMilliseconds));
        writer.WriteFloat(float(entries[i].m_gpuMilliseconds));
    }
    return SendMessage(COMMS_PROFILER_CAPTURE, writer);
}

bool CommsConnection::SendProfiling(bool on)
{
    // Stored before the send, so this side's flag changes even when the send fails. Dispatch sets
    // the same flag on the peer's side.
    m_profilingRequested = on;
    CommsWriter writer;
    writer.WriteBool(on);
    return SendMessage(COMMS_PROFILING, writer);
}

bool CommsConnection::SendNodePropertyValues(Node* node)
{
    if (!node) return false;
    // True, not false, lets ForEachReplyNode go on to the next node.
    if (!node->GetLayer()) return true; // only nodes on a layer are described
    std::vector<Property*> properties;
    node->CollectProperties(properties);
    for (Property* property : properties)
        if (!SendPropertyValue(property)) return false;
    return true;
}

bool CommsConnection::SendAllPropertyValues()
{
    return ForEachReplyNode([this](Node* node) { return SendNodePropertyValues(node); });
}

bool CommsConnection::SendAllNodeLinks()
{
    return ForEachReplyNode([this](Node* node) { return SendNodeLinks(node); });
}

bool CommsConnection::SendProject()
{
    Document* document = ReplyDocument();
    Scene* scene = document && document->GetNumScenes() > 0 ? document->GetScene(0) : nullptr;
    if (!scene) return false;
    for (int32_t l = 0; l < scene->GetNumLayers(); ++l) {
        Layer* layer = scene->GetLayer(l);
        // The order follows what the receiver needs: a node can only join a layer that exists, and
        // states and values are looked up by the GUIDs of layer and node.
        if (!SendAddLayer(layer) || !SendLayerState(layer)) return false;
        std::vector<Node*> nodes;
        layer->CollectNodes(nodes);
        for (Node* node : nodes) {
            // Instances are not announced; their state and values still are.
            if (!node->IsInstance() && !SendAddNode(node)) return false;
            if (!SendNodeState(node) || !SendNodePropertyValues(node)) return false;
        }
    }
    // Links come last, when the nodes of this scene have been announced, because HandleNodeLinks
    // rebuilds a layer's maps from the nodes it has at that moment.
    return SendAllNodeLinks();
}

} // namespace Tessarine::FXBase
