// The compiled LightWave scene (".lwc"): the scene's nodes with their ids,
// links (as positions in the node list), transform envelopes, bone settings,
// object references and hierarchy, little-endian. Plug-in data, camera zoom
// and frame size, pole and position links, bone limits and key tangents are
// not kept.

#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "platform/os/ByteReader.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/MDDNode.h"
#include "resource/lightwave/LwsNodeTypes.h"
#include "resource/lightwave/LwsParser.h"
#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/cameras/LwCameraNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/rigs/Bone.h"

#include <memory>

namespace Tessarine::TessarineResource {

namespace {

constexpr const char* kLwsCompiledSource = "LightWave\\LwsCompiled";
// An object record holds the nine transform envelopes followed by the two named below, so
// kObjectEnvelopes has to stay kTransformEnvelopes plus the length of kObjectEnvelopeNames (9 + 2
// = 11). WriteCompiled and LoadCompiled both rely on that sum and on the order of the names.
constexpr int32_t kTransformEnvelopes = 9;
constexpr int32_t kObjectEnvelopes = 11;
constexpr const char* kObjectEnvelopeNames[2] = {"Object Dissolve", "Fertilizer Time"};

void WriteInt(Core::Stream& s, int32_t v) { s.Write32(reinterpret_cast<const uint32_t&>(v)); }
void WriteFloat(Core::Stream& s, float v) { s.WriteFloat(v); }
void WriteText(Core::Stream& s, const std::string& text) { s.WriteString(text, true); }

// The layout is key count, default value and, when there are keys, the two behaviours and eight
// 4-byte fields per key. LwsCompiledReadEnvelope takes the same fields in the same order, so a
// field added here must be added there, and its key size of 32 changed. A null envelope goes out
// as zero keys with default 0, which keeps the number of envelopes in a record fixed.
void WriteEnvelope(Core::Stream& s, Core::Envelope* envelope)
{
    Core::Keyframe* track = envelope ? envelope->GetTrack() : nullptr;
    const int32_t keys = track ? int32_t(track->GetNumKeys()) : 0;
    WriteInt(s, keys);
    WriteFloat(s, envelope ? envelope->GetDefaultValue() : 0.0f);
    // An envelope without keys ends here, after 8 bytes. The reader returns at the same point and
    // expects no behaviours.
    if (keys == 0) return;
    WriteInt(s, track->GetPreBehaviour());
    WriteInt(s, track->GetPostBehaviour());
    for (const Core::KeyframeKey* key = track->GetFirstKey(); key; key = key->GetNext()) {
        WriteFloat(s, key->GetFTime());
        WriteFloat(s, key->m_values[0]);
        WriteFloat(s, key->m_easeIn);
        WriteFloat(s, key->m_easeOut);
        WriteInt(s, key->m_interpolation);
        WriteFloat(s, key->m_tension);
        WriteFloat(s, key->m_continuity);
        WriteFloat(s, key->m_bias);
    }
}

void WriteTriple(Core::Stream& s, const float* v)
{
    for (int i = 0; i < 3; ++i) WriteFloat(s, v[i]);
}

// Up to the first line feed or zero byte; a carriage return before the line
// feed is dropped. False when the text runs past the end.
bool ReadText(Platform::ByteReader& in, std::string& out)
{
    out.clear();
    while (in.Remaining() > 0) {
        const char c = char(in.U8());
        // A zero byte ends the text as it stands; a carriage return in front of it is kept, unlike
        // one in front of a line feed. "Arm\r\n" gives "Arm".
        if (c == 0) return true;
        if (c == '\n') {
            if (!out.empty() && out.back() == '\r') out.pop_back();
            return true;
        }
        out += c;
    }
    // The bytes ran out before a terminator. The reader is marked as failed too, so a later Ok()
    // test sees the same error as the caller of this function.
    in.Fail();
    return false;
}

void ReadTriple(Platform::ByteReader& in, float* v)
{
    for (int i = 0; i < 3; ++i) v[i] = in.F32();
}

// False when the record runs past the end of the file.
bool LwsCompiledReadEnvelope(Platform::ByteReader& in, Core::Envelope* envelope)
{
    const int32_t keys = in.I32();
    const float defaultValue = in.F32();
    // Ok() comes first because a count from a failed read means nothing. Dividing what is left by
    // 32, the size of one key, bounds the count before the loop starts: with 320 bytes left, 10
    // keys pass and 11 are refused. The 8 bytes of the behaviours are not part of this estimate; a
    // shortfall there is caught by the Ok() test inside the loop.
    if (!in.Ok() || keys < 0 || size_t(keys) > in.Remaining() / 32) return false;
    if (envelope) envelope->SetDefaultValue(defaultValue);
    if (keys == 0) return true;
    const int32_t pre = in.I32();
    const int32_t post = in.I32();
    Core::Keyframe* track = nullptr;
    // With a null envelope the track stays null, and the keys are still read but dropped. That
    // leaves the reader at the start of the next envelope, which LoadCompiled needs for envelopes
    // the node does not have.
    if (envelope) {
        envelope->CreateKeyframes();
        track = envelope->GetTrack();
    }
    if (track) {
        track->SetPreBehaviour(pre);
        track->SetPostBehaviour(post);
    }
    for (int32_t k = 0; k < keys; ++k) {
        const float time = in.F32();
        const float value = in.F32();
        const float easeIn = in.F32();
        const float easeOut = in.F32();
        const int32_t shape = in.I32();
        const float tension = in.F32();
        const float continuity = in.F32();
        const float bias = in.F32();
        // Tested before CreateKey, so a key cut off by the end of the data is not added to the
        // track.
        if (!in.Ok()) return false;
        if (!track) continue;
        Core::KeyframeKey* key = track->CreateKey();
        key->SetTime(time);
        key->m_values[0] = value;
        key->m_easeIn = easeIn;
        key->m_easeOut = easeOut;
        key->m_interpolation = shape;
        key->m_tension = tension;
        key->m_continuity = continuity;
        key->m_bias = bias;
        track->AddKey(key, false);
    }
    if (track) track->UpdateKeyIndex();
    return in.Ok();
}

// What the record's type id makes, tested in this order.
LwsItemKind KindOfType(uint32_t t)
{
    // A derived class's type id is its base's id times a prime of its own, as in
    // kLwsObjectNodeTypeId = Node::kTypeId * 211, so a remainder of 0 in the tests below means "is
    // or derives from". The plain node is compared by its whole id, since Node::kTypeId also
    // divides the ids of its derived classes.
    if (t == Scenegraph::BaseNode::kTypeId || t == Scenegraph::Node::kTypeId) return LwsItemKind::Null;
    // Zero leaves no remainder for any prime and would pass the object test below, so it is taken
    // out first.
    if (t == 0) return LwsItemKind::Other;
    if (t % kLwsObjectNodePrime == 0) return LwsItemKind::Object;
    if (t % Scenegraph::LwCameraNode::kPrime == 0) return LwsItemKind::Camera;
    if (t % Scenegraph::Bone::kPrime == 0) return LwsItemKind::Bone;
    if (t % kLwsPointCacheNodePrime == 0) return LwsItemKind::PointCache;
    return LwsItemKind::Other;
}

// Never returns null: whatever the switch cannot make becomes a plain node. The object and point
// cache cases call through handler without a test, so the caller must have checked it. Lights and
// plain cameras arrive as LwsItemKind::Other, and the default case tells them apart by their type
// id.
Scenegraph::Node* MakeNode(uint32_t t, LwsItemKind kind, BaseObjectLoaderHandler* handler)
{
    Scenegraph::Node* made = nullptr;
    switch (kind) {
    case LwsItemKind::Object: made = handler->CreateSceneNode(kLwsObjectNodeTypeId); break;
    case LwsItemKind::Camera: made = new Scenegraph::LwCameraNode(); break;
    case LwsItemKind::Bone: made = new Scenegraph::Bone(); break;
    case LwsItemKind::PointCache: made = handler->CreateSceneNode(MDDNode::kTypeId); break;
    case LwsItemKind::Null: made = new Scenegraph::Node(); break;
    default:
        if (t != 0 && t % Scenegraph::CameraNode::kPrime == 0 && t % Scenegraph::LwCameraNode::kPrime != 0)
            made = new Scenegraph::CameraNode();
        else if (t != 0 && t % Scenegraph::LightNode::kPrime == 0)
            made = new Scenegraph::LightNode();
        break;
    }
    if (made) return made;
    // A class this program cannot make (or a type it does not know) keeps
    // its place in the node list as a plain node, so later records and
    // indices stay aligned.
    TESS_LOG(Core::LogLevel::Warning, kLwsCompiledSource, "0") << "node type " << t << " read as a plain node";
    return new Scenegraph::Node();
}

} // namespace

bool LwsScene::SaveCompiled(const std::string& path) const
{
    Core::FileStream file;
    if (!file.Create(path, true, false)) return false;
    const bool written = WriteCompiled(file);
    file.Close();
    return written;
}

bool LwsScene::WriteCompiled(Core::Stream& s) const
{
    // The data is written in two passes over m_items: first one record per node, then one child
    // list per node in the same order. Links and children are positions in that list, so they hold
    // only as long as the reader adds its nodes in this order.
    const int32_t n = int32_t(m_items.size());
    WriteInt(s, n);
    for (const std::unique_ptr<LwsItem>& itemHolder : m_items) {
        const LwsItem& item = *itemHolder;
        Scenegraph::Node* node = item.m_node;
        // The type id leads the record because the reader picks both the node class and the shape
        // of the record's tail from it.
        WriteInt(s, int32_t(node->GetTypeId()));
        WriteText(s, item.m_itemIdText);
        WriteText(s, item.m_parentIdText);
        WriteInt(s, int32_t(item.m_fullId));
        WriteInt(s, item.m_itemIndex);
        const int32_t goal = IndexOf(item.m_goal);
        WriteInt(s, goal);
        // Without a goal in the list the kind goes out as 0, so a kind is not stored for a link
        // that is not there.
        WriteInt(s, goal == -1 ? 0 : item.m_goalKind);
        const int32_t follow = IndexOf(item.m_followNode);
        WriteInt(s, follow);
        WriteInt(s, item.m_followReserve);
        // This part of the record is present only when the follow index is not -1, and the reader
        // makes the same test on the index it has just read. The reserve value stands outside it
        // and is written either way.
        if (follow != -1) {
            for (int32_t c : item.m_follow.m_channels) WriteInt(s, c);
            for (float f : item.m_follow.m_scales) WriteFloat(s, f);
            for (float f : item.m_follow.m_offsets) WriteFloat(s, f);
            WriteFloat(s, item.m_follow.m_timeSlip);
        }
        WriteInt(s, IndexOf(item.m_target));
        for (Scenegraph::Node* spring : item.m_springs) WriteInt(s, IndexOf(spring));
        WriteText(s, node->GetName());
        WriteText(s, item.m_indexText);
        // Decides two things that must agree with LoadCompiled: how many envelopes follow, and
        // whether the record ends in an object tail. Nodes that are neither bones nor objects have
        // no tail.
        const bool object = node->IsKindOf(kLwsObjectNodePrime);
        WriteInt(s, object ? kObjectEnvelopes : kTransformEnvelopes);
        for (int32_t c = 0; c < kTransformEnvelopes; ++c) WriteEnvelope(s, node->GetTransformEnvelope(c));
        if (object)
            for (const char* name : kObjectEnvelopeNames) WriteEnvelope(s, node->FindEnvelope(name));
        if (node->IsKindOf(Scenegraph::Bone::kPrime)) {
            const auto* bone = static_cast<const Scenegraph::Bone*>(node);
            WriteInt(s, bone->m_boneActive);
            WriteInt(s, bone->m_weightMapOnly);
            WriteInt(s, bone->m_falloffType);
            WriteTriple(s, bone->m_restPosition);
            WriteTriple(s, bone->m_restDirection);
            WriteFloat(s, bone->m_restLength);
            WriteText(s, bone->m_weightMapName);
            WriteFloat(s, bone->m_minRange);
            WriteFloat(s, bone->m_maxRange);
            WriteInt(s, bone->m_limitedRange);
            WriteFloat(s, bone->m_strength);
            WriteInt(s, bone->m_scaleStrength);
            WriteTriple(s, node->m_pivotPosition);
            WriteTriple(s, node->m_pivotRotation);
        } else if (object) {
            // The path is stored only when the scene object has an m_object; otherwise an empty
            // text goes out, and the reader then looks up no scene object. The path is written
            // twice and the reader drops the second copy. Layer number and pivot follow in both
            // cases.
            const std::string objectPath =
                item.m_sceneObject && item.m_sceneObject->m_object ? item.m_sceneObject->m_resolvedName : std::string();
            WriteText(s, objectPath);
            WriteText(s, objectPath);
            WriteInt(s, item.m_layerNumber);
            WriteTriple(s, node->m_pivotPosition);
            WriteTriple(s, node->m_pivotRotation);
        }
    }
    for (const std::unique_ptr<LwsItem>& item : m_items) {
        Scenegraph::Node* node = item->m_node;
        // The count covers the children whose index is -1 as well, and the reader steps over those
        // entries, so count and entries stay in step.
        WriteInt(s, int32_t(node->GetNumChildren()));
        for (uint32_t c = 0; c < node->GetNumChildren(); ++c) WriteInt(s, IndexOf(node->GetChild(c)));
    }
    return true;
}

bool LwsParser::LoadCompiled(LwsScene* scene, Core::Stream* stream, const std::string& scenePath,
                             BaseObjectLoaderHandler* handler)
{
    m_scene = scene;
    m_stream = stream;
    m_scenePath = scenePath;
    // Checked before anything is read, because MakeNode and the object loading further down use
    // handler.
    TESS_GUARD_FALSE(handler && handler->GetImportProperties(), Error, kLwsCompiledSource, "importProperties",
                     "No import properties.");
    // The bytes from the current position to the end of the stream. The min keeps the unsigned
    // subtraction from wrapping when the position lies past the end: size 200 at position 50 gives
    // 150, at position 250 it gives 0.
    const uint64_t size = stream->GetSize() - std::min(stream->GetSize(), stream->Tell());
    std::unique_ptr<uint8_t[]> data(new uint8_t[size ? size : 1]);
    TESS_GUARD_FALSE(stream->Read(data.get(), size) == size, Error, kLwsCompiledSource, "read", "unable to read " << scenePath);
    Platform::ByteReader in(data.get(), size);

    auto fail = [&](const char* what) {
        TESS_LOG(Core::LogLevel::Error, kLwsCompiledSource, "") << "compiled scene " << scenePath << ": " << what;
        return false;
    };
    const int32_t n = in.I32();
    // Every record takes more than 64 bytes.
    if (!in.Ok() || n < 0 || size_t(n) > in.Remaining() / 64) return fail("bad node count");

    // Link positions as read, one entry per record. They are held back until the whole list
    // exists, since a record may name a node that comes after it.
    struct Links {
        int32_t goal, follow, target, springs[3];
    };
    std::vector<Links> links(static_cast<size_t>(n));
    // Accepts -1, which means no link, and anything above it. An index past the end of the list is
    // let through here, because `linked` logs it and drops that one link; a value below -1 fails
    // the whole load.
    auto validIndex = [](int32_t index) { return index >= -1; };

    for (int32_t i = 0; i < n; ++i) {
        const uint32_t t = in.U32();
        const LwsItemKind kind = KindOfType(t);
        Scenegraph::Node* node = MakeNode(t, kind, handler);
        // The item joins the scene as soon as its type is known, before the rest of its record is
        // read. When the load fails later on, this item and those before it are still in the
        // scene.
        LwsItem* item = AddItem(node, kind);
        Links& link = links[size_t(i)];
        std::string name;
        if (!ReadText(in, item->m_itemIdText) || !ReadText(in, item->m_parentIdText)) return fail("truncated");
        item->m_fullId = in.U32();
        item->m_itemIndex = in.I32();
        link.goal = in.I32();
        item->m_goalKind = in.I32();
        link.follow = in.I32();
        item->m_followReserve = in.I32();
        if (!in.Ok()) return fail("truncated");
        if (link.follow != -1) {
            // Set by the presence of the data, not by the link: it stays true even if the index
            // turns out to lie past the end of the list and no node is linked.
            item->m_hasFollowData = true;
            for (int32_t& c : item->m_follow.m_channels) c = in.I32();
            for (float& f : item->m_follow.m_scales) f = in.F32();
            for (float& f : item->m_follow.m_offsets) f = in.F32();
            item->m_follow.m_timeSlip = in.F32();
        }
        link.target = in.I32();
        for (int32_t& spring : link.springs) spring = in.I32();
        if (!in.Ok() || !ReadText(in, name) || !ReadText(in, item->m_indexText)) return fail("truncated");
        if (!validIndex(link.goal) || !validIndex(link.follow) || !validIndex(link.target) ||
            !validIndex(link.springs[0]) || !validIndex(link.springs[1]) || !validIndex(link.springs[2]))
            return fail("negative node index");
        node->SetName(name.c_str());

        // Goes by the kind and not by the node, since MakeNode may have put a plain node in an
        // object's place while the record keeps an object's layout.
        const int32_t expected = kind == LwsItemKind::Object ? kObjectEnvelopes : kTransformEnvelopes;
        const int32_t count = in.I32();
        if (!in.Ok() || count < 0) return fail("bad envelope count");
        // A different count is logged but not fatal. Missing envelopes keep the node's own values,
        // and surplus ones are read into a null envelope so that the tail is still found.
        if (count != expected)
            TESS_LOG(Core::LogLevel::Error, kLwsCompiledSource, "numEnvelopesExpected == numEnvelopes") << "envelope count " << count;
        for (int32_t e = 0; e < count; ++e) {
            Core::Envelope* envelope = nullptr;
            // For an object, e = 0 to 8 are the transform channels, e = 9 is "Object Dissolve" and
            // e = 10 is "Fertilizer Time". For another kind, an envelope from 9 up has no place
            // and is only read past.
            if (e < kTransformEnvelopes)
                envelope = node->GetTransformEnvelope(e);
            else if (e < kObjectEnvelopes && kind == LwsItemKind::Object)
                envelope = node->FindEnvelope(kObjectEnvelopeNames[e - kTransformEnvelopes]);
            if (!LwsCompiledReadEnvelope(in, envelope)) return fail("truncated envelope");
        }

        if (kind == LwsItemKind::Bone) {
            auto* bone = static_cast<Scenegraph::Bone*>(node);
            bone->m_boneActive = in.I32();
            bone->m_weightMapOnly = in.I32();
            bone->m_falloffType = in.I32();
            ReadTriple(in, bone->m_restPosition);
            ReadTriple(in, bone->m_restDirection);
            bone->m_restLength = in.F32();
            if (!ReadText(in, bone->m_weightMapName)) return fail("truncated");
            bone->m_minRange = in.F32();
            bone->m_maxRange = in.F32();
            bone->m_limitedRange = in.I32();
            bone->m_strength = in.F32();
            bone->m_scaleStrength = in.I32();
            float pivot[3], rotation[3];
            ReadTriple(in, pivot);
            ReadTriple(in, rotation);
            node->SetPivotPosition(pivot[0], pivot[1], pivot[2]);
            node->SetPivotRotation(rotation[0], rotation[1], rotation[2]);
            m_bones.push_back(item);
        } else if (kind == LwsItemKind::Object) {
            std::string path, again;
            if (!ReadText(in, path) || !ReadText(in, again)) return fail("truncated");
            if (!path.empty()) {
                // Records with the same path share one scene object: the first adds it, later ones
                // find it.
                item->m_sceneObject = FindSceneObject(path);
                if (!item->m_sceneObject) item->m_sceneObject = AddSceneObject(path, handler);
            }
            item->m_layerNumber = in.I32();
            float pivot[3], rotation[3];
            ReadTriple(in, pivot);
            ReadTriple(in, rotation);
            node->SetPivotPosition(pivot[0], pivot[1], pivot[2]);
            node->SetPivotRotation(rotation[0], rotation[1], rotation[2]);
            m_objects.push_back(item);
        } else if (kind == LwsItemKind::Camera) {
            m_cameras.push_back(item);
        }
        // The numbers of the tail are read without a test of their own; this one catches a record
        // cut short there.
        if (!in.Ok()) return fail("truncated");
    }

    // Remembers which nodes have found a parent. The rest are attached directly to the scene once
    // the links are made.
    std::vector<bool> parented(size_t(n), false);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t count = in.I32();
        // An entry takes 4 bytes, so with 40 bytes left a count of 10 passes and 11 fails, before
        // the loop runs.
        if (!in.Ok() || count < 0 || size_t(count) > in.Remaining() / 4) return fail("bad child count");
        for (int32_t c = 0; c < count; ++c) {
            const int32_t child = in.I32();
            if (child == -1) continue;
            if (child < -1) return fail("negative node index");
            if (child >= n) {
                TESS_LOG(Core::LogLevel::Error, kLwsCompiledSource, "childIdx < (int)m_nodeList.size()") << "child skipped";
                continue;
            }
            m_nodeList[size_t(i)]->m_node->AddChild(m_nodeList[size_t(child)]->m_node);
            // Asks the parent whether it now holds the child instead of taking AddChild's success
            // for granted. A child it does not hold counts as unparented and goes to the scene
            // below.
            parented[size_t(child)] = m_nodeList[size_t(i)]->m_node->HasChild(m_nodeList[size_t(child)]->m_node);
        }
    }

    auto linked = [&](int32_t index, const char* condition) -> Scenegraph::Node* {
        if (index == -1) return nullptr;
        if (index >= n) {
            TESS_LOG(Core::LogLevel::Error, kLwsCompiledSource, condition) << "link skipped";
            return nullptr;
        }
        return m_nodeList[size_t(index)]->m_node;
    };
    for (int32_t i = 0; i < n; ++i) {
        LwsItem* item = m_nodeList[size_t(i)];
        const Links& link = links[size_t(i)];
        Scenegraph::Node* node = item->m_node;
        item->m_goal = linked(link.goal, "node->GetGoalIdx() < numNodes");
        node->m_goalNode = item->m_goal;
        SetFollowNode(item, linked(link.follow, "node->GetFollowNodeId() < numNodes"));
        item->m_target = linked(link.target, "node->GetTargetNodeId() < numNodes");
        if (item->m_target) node->TargetNodeInput().AddLink(item->m_target);
        static const char* const kSpringConditions[3] = {"node->GetWSpringData()->m_nodeId0 < numNodes",
                                                         "node->GetWSpringData()->m_nodeId1 < numNodes",
                                                         "node->GetWSpringData()->m_nodeId2 < numNodes"};
        Scenegraph::WSpringData* springs = node->GetWSpringData();
        uint32_t* springIds[3] = {&springs->m_nodeId0, &springs->m_nodeId1, &springs->m_nodeId2};
        // The ids are unsigned and cannot hold -1, so "no spring" is stored as 0, the same id as a
        // link to node 0. The pointer tells the two apart: index -1 gives id 0 with a null node,
        // index 0 gives id 0 with the first node. An index past the end keeps its number but also
        // has a null node.
        for (int k = 0; k < 3; ++k) {
            item->m_springs[k] = linked(link.springs[k], kSpringConditions[k]);
            *springIds[k] = link.springs[k] >= 0 ? uint32_t(link.springs[k]) : 0u;
            springs->m_nodes[k] = item->m_springs[k];
        }
    }

    // Parentless cameras go into the scene before the other parentless nodes. Within both groups
    // the order of the node list is kept.
    for (int32_t i = 0; i < n; ++i)
        if (!parented[size_t(i)] && m_nodeList[size_t(i)]->m_kind == LwsItemKind::Camera)
            m_scene->AddChild(m_nodeList[size_t(i)]->m_node);
    for (int32_t i = 0; i < n; ++i)
        if (!parented[size_t(i)] && m_nodeList[size_t(i)]->m_kind != LwsItemKind::Camera)
            m_scene->AddChild(m_nodeList[size_t(i)]->m_node);

    // By now nodes, links and hierarchy are in place. The object files are loaded before
    // BindObjectNodes runs, and the container is finished once more after binding.
    FinishSceneContainer();
    LoadSceneObjects(handler);
    BindObjectNodes(handler, false);
    FinishSceneContainer();
    return true;
}

} // namespace Tessarine::TessarineResource
