/*
 * Reads a LightWave scene in its text form and builds nodes, items and envelopes from it. Parse
 * gathers the lines of a brace block for ParseBlock, gives other lines to ParseKeyword, and calls
 * Link when the stream ends. State carries over from line to line: a property line changes the
 * last item read, or the last of its kind, so the order of the lines decides what it affects.
 * Motion keywords set m_target and channel lines set m_channel; ParseEnvelopeBlock uses the two,
 * through ChooseEnvelope, to find where a block's keys go.
 */
#include "resource/lightwave/LwsParser.h"
#include "resource/lightwave/LwsText.h"

#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "core/system/StringUtils.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/ObjectImportProperties.h"
#include "resource/lightwave/LwsNodeTypes.h"
#include "scenegraph/cameras/LwCameraNode.h"
#include "scenegraph/rigs/Bone.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Tessarine::TessarineResource {

namespace {

constexpr const char* kSource = "LightWave\\LwsParser";
using namespace LwsText;
constexpr float kDegreesToRadians = 0.017453292f;

// An unchecked cast: the item must come from m_bones, whose entries are made with a Bone node.
Scenegraph::Bone* AsBone(LwsItem* item) { return static_cast<Scenegraph::Bone*>(item->m_node); }

// Gives null for an empty list, which is how ParseKeyword notices that a property line has no item
// to apply to and passes over it.
LwsItem* Last(const std::vector<LwsItem*>& list) { return list.empty() ? nullptr : list.back(); }

} // namespace

LwsParser::LwsParser() = default;

LwsParser::~LwsParser() = default;

// ---- text helpers

std::string LwsParser::TrimRight(const std::string& text)
{
    // The comparison is signed, so bytes from 128 up count as negative and are cut off along with
    // control characters such as a carriage return or tab. A space is 32 and stays.
    size_t end = text.size();
    while (end > 0 && int8_t(text[end - 1]) < 32) --end;
    return text.substr(0, end);
}

void LwsParser::SkipSpaces(Core::Stream* stream)
{
    uint8_t c = 0;
    while (stream->Read(&c, 1) == 1) {
        if (c != ' ') {
            // The byte just read belongs to the text, so the stream is set back by one for the
            // next ReadLine. Only the space character is skipped; a tab or line feed stops the
            // loop.
            stream->Seek(int64_t(stream->Tell() - 1), 0);
            return;
        }
    }
}

uint32_t LwsParser::ParseHex(const std::string& text)
{
    // strtoul would skip the white space itself, but the sign test below needs the first real
    // character.
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t' || *begin == '\r' || *begin == '\n') ++begin;
    // strtoul accepts a sign and would turn "-1" into a huge unsigned value, so signed text counts
    // as 0.
    if (*begin == '-' || *begin == '+') return 0;
    return uint32_t(std::strtoul(begin, nullptr, 16));
}

int32_t LwsParser::ParseDecimal(const std::string& text)
{
    // Parsed in 64 bits and then clamped, so "3000000000" gives INT32_MAX instead of wrapping to a
    // negative number. Text without leading digits gives 0, and "3.7" gives 3.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

namespace {

// Takes the number from the upper half when any of bits 16 to 23 is set, and otherwise uses the
// value whole: 0x00010002 gives 1, while 0x00000003 gives 3.
int32_t ShiftedIndex(uint32_t v) { return int32_t((v & 0x00FF0000u) ? v >> 16 : v); }

} // namespace

int32_t LwsParser::ParseItemIndex(const std::string& id)
{
    // An item id is eight characters, the first a type digit from 1 to 4. The digit is cut off
    // before the number is read: "40010002" leaves 0x0010002 and gives 1, "10000003" gives 3. Any
    // other form gives -1.
    if (id.size() != 8 || id[0] < '1' || id[0] > '4') return -1;
    return ShiftedIndex(ParseHex(id.substr(1)));
}

// For text whose type digit is already gone, as in SetGoal; unlike ParseItemIndex it does not
// check the form.
int32_t LwsParser::ParseHexIndex(const std::string& text) { return ShiftedIndex(ParseHex(text)); }

// ---- the file

LwsItem* LwsParser::AddItem(Scenegraph::Node* node, LwsItemKind kind)
{
    // The node list keeps a plain pointer beside the scene's own record of the item. Items stand
    // in the list in the order they were added, and LoadCompiled uses that position as the node
    // index.
    LwsItem* item = m_scene->AddSceneNode(node, kind);
    m_nodeList.push_back(item);
    return item;
}

void LwsParser::MarkItemStart()
{
    // Stores list sizes, not pointers, so the marks stay valid as the lists grow. ParseKeyword
    // calls this before it adds an item, so for a line like AddBone the node mark is the position
    // the new item is about to take.
    m_itemStart.scalars = m_scalarServers.size();
    m_itemStart.vectors = m_vectorServers.size();
    m_itemStart.nodes = m_nodeList.size();
}

bool LwsParser::ReadLine(std::string& line)
{
    // False means that nothing was left to read. An empty line still returns true, so callers can
    // tell it from the end.
    if (m_stream->IsEndOfStream()) {
        line.clear();
        return false;
    }
    m_stream->ReadLine(line, false);
    return true;
}

bool LwsParser::Parse(LwsScene* scene, Core::Stream* stream, const std::string& scenePath,
                      BaseObjectLoaderHandler* handler)
{
    m_scene = scene;
    m_stream = stream;
    m_scenePath = scenePath;
    // A stream with nothing in it is a valid, empty scene; it is linked like any other and
    // succeeds.
    if (stream->IsEndOfStream()) {
        Link(handler);
        return true;
    }
    for (;;) {
        std::string line;
        stream->ReadLine(line, false);
        const std::vector<std::string> tokens = SplitSpaces(line);
        const std::string& keyword = TokenAt(tokens, 0);
        if (keyword == "{") {
            const std::string name = TokenAt(tokens, 1);
            std::vector<std::string> lines;
            // Gathering stops at the first line that is just "}", at whatever level it closes. For
            // nested blocks this is the innermost brace, so ParseBlock must cope with openings
            // that have no closing line; what follows goes round the outer loop as ordinary lines.
            // A block that runs into the end of the stream is taken as it is.
            while (!stream->IsEndOfStream()) {
                SkipSpaces(stream);
                std::string inner;
                stream->ReadLine(inner, false);
                inner = TrimRight(inner);
                if (inner == "}") {
                    SkipSpaces(stream);
                    break;
                }
                lines.push_back(inner);
            }
            // The result is not looked at: a block that ParseBlock gives up on is skipped and the
            // scene goes on loading.
            if (!lines.empty()) ParseBlock(name, lines, handler);
        } else {
            std::string text = TrimRight(line);
            size_t first = 0;
            while (first < text.size() && std::isspace(uint8_t(text[first]))) ++first;
            text = TrimRight(text.substr(first));
            // The one cause of false is a handler that is null or has no import properties.
            // Parsing then stops without calling Link.
            if (!ParseKeyword(keyword, text, handler)) return false;
        }
        if (stream->IsEndOfStream()) {
            Link(handler);
            return true;
        }
    }
}

void LwsParser::LoadObjectLayer(const std::vector<std::string>& tokens, BaseObjectLoaderHandler* handler)
{
    const int32_t layer = ParseDecimal(TokenAt(tokens, 1));
    std::string idText, file;
    // The line comes in two forms, layer, id and file, or layer and file. Four tokens, counting
    // the keyword, mean that the id is there.
    if (tokens.size() >= 4) {
        idText = tokens[2];
        file = tokens[3];
    } else {
        file = TokenAt(tokens, 2);
    }
    file = TrimRight(file);
    if (file.empty()) return;

    // Several layers of one file share a single scene object; each layer still gets a node and an
    // item of its own.
    LwsSceneObject* record = FindSceneObject(file);
    if (!record) record = AddSceneObject(file, handler);

    Scenegraph::Node* node = handler->CreateSceneNode(kLwsObjectNodeTypeId);
    TESS_GUARD_VOID(node, Error, kSource, "objectNode", "no object node for " << file);
    LwsItem* item = AddItem(node, LwsItemKind::Object);
    m_objects.push_back(item);
    item->m_sceneObject = record;
    item->m_layerNumber = layer;
    // Without an id the item gets index -1 and full id 0.
    item->m_itemIndex = idText.empty() ? -1 : ParseItemIndex(idText);
    item->m_fullId = idText.empty() ? 0 : ParseHex(idText);
    item->m_itemIdText = idText;
    node->SetName((Core::GetFileName(file) + "." + std::to_string(layer)).c_str());
}

void LwsParser::SetGoal(LwsItem* item, const std::string& id)
{
    // Text that is not eight characters long is a plain decimal object number, so "3" means object
    // 3. In the eight-character form the first digit selects the kind and the rest holds the
    // index: "20000003" is light 3, "40010000" is bone 1. With a first digit outside 1 to 4 the
    // goal stays as it was.
    if (id.size() != 8) {
        item->m_goalIndex = ParseDecimal(id);
        item->m_goalKind = kLwsGoalObject;
        return;
    }
    static const int32_t kinds[4] = {kLwsGoalObject, kLwsGoalLight, kLwsGoalCamera, kLwsGoalBone};
    if (id[0] < '1' || id[0] > '4') return;
    item->m_goalIndex = ParseHexIndex(id.substr(1));
    item->m_goalKind = kinds[id[0] - '1'];
}

bool LwsParser::ParseKeyword(const std::string& keyword, const std::string& line, BaseObjectLoaderHandler* handler)
{
    ObjectImportProperties* properties = handler ? handler->GetImportProperties() : nullptr;
    TESS_GUARD_FALSE(properties, Error, kSource, "importProperties", "No import properties.");

    static const char* const kItemStarts[] = {"AddCamera", "AddLight",  "AddNullObject", "AddBone",         "LoadObjectLayer",
                                              "CameraName", "LightName", "BoneName",      "NodeDisplacement"};
    // The marks are set before the branches below add anything to the lists.
    for (const char* start : kItemStarts)
        if (keyword == start) MarkItemStart();

    const std::vector<std::string> tokens = SplitSpaces(line);
    const std::string& a1 = TokenAt(tokens, 1);
    const std::string& a2 = TokenAt(tokens, 2);
    const std::string& a3 = TokenAt(tokens, 3);
    // These four are looked up before the line takes effect, so they name the items that earlier
    // lines added. `last` is the newest item of any kind, the others the newest of their own list.
    LwsItem* last = LastItem();
    LwsItem* bone = Last(m_bones);
    LwsItem* camera = Last(m_cameras);
    LwsItem* object = Last(m_objects);

    if (keyword == "AddCamera") {
        LwsItem* item = AddItem(new Scenegraph::LwCameraNode(), LwsItemKind::Camera);
        item->m_itemIdText = a1;
        item->m_itemIndex = ParseItemIndex(a1);
        m_cameras.push_back(item);
    } else if (keyword == "AddLight") {
        LwsItem* item = AddItem(new Scenegraph::LwLightNode(), LwsItemKind::Light);
        item->m_itemIdText = a1;
        item->m_itemIndex = ParseItemIndex(a1);
        m_lights.push_back(item);
    } else if (keyword == "AddNullObject") {
        LwsItem* item = AddItem(new Scenegraph::Node(), LwsItemKind::Null);
        item->m_node->SetName(a2.c_str());
        item->m_fullId = ParseHex(a1);
        item->m_itemIndex = ParseItemIndex(a1);
        item->m_itemIdText = a1;
        m_nulls.push_back(item);
    } else if (keyword == "AddBone") {
        auto* node = new Scenegraph::Bone();
        // BoneFalloffType is a setting of the parser and not of one bone: it reaches the bones
        // added after it and leaves earlier ones alone.
        node->m_falloffType = m_boneFalloffType;
        LwsItem* item = AddItem(node, LwsItemKind::Bone);
        item->m_itemIndex = ParseItemIndex(a1);
        item->m_fullId = ParseHex(a1);
        item->m_itemIdText = a1;
        m_bones.push_back(item);
    } else if (keyword == "LoadObjectLayer") {
        LoadObjectLayer(tokens, handler);
    } else if (keyword == "CameraName") {
        if (camera) camera->m_node->SetName(JoinFrom(tokens, 1).c_str());
    } else if (keyword == "LightName") {
        if (LwsItem* light = Last(m_lights)) light->m_node->SetName(JoinFrom(tokens, 1).c_str());
    } else if (keyword == "BoneName") {
        if (bone) {
            const std::string wanted = JoinFrom(tokens, 1);
            std::string name = wanted;
            // Makes the name unique among the bones by counting up from 2 until no bone has it.
            // With "Arm" and "Arm(2)" present, another "Arm" becomes "Arm(3)". The loop ends
            // because the list is finite and each round tries a new name.
            for (int32_t n = 2;; ++n) {
                bool taken = false;
                for (LwsItem* other : m_bones)
                    if (other->m_node->GetName() == name) taken = true;
                if (!taken) break;
                name = wanted + "(" + std::to_string(n) + ")";
            }
            bone->m_node->SetName(name.c_str());
        }
    } else if (keyword == "BoneWeightMapName") {
        if (bone) AsBone(bone)->SetWeightMapName(JoinFrom(tokens, 1).c_str());
    } else if (keyword == "BoneWeightMapOnly") {
        if (bone) AsBone(bone)->m_weightMapOnly = ParseDecimal(a1);
    } else if (keyword == "BoneActive") {
        if (bone) AsBone(bone)->m_boneActive = ParseDecimal(a1);
    } else if (keyword == "BoneRestPosition") {
        if (bone) {
            float* p = AsBone(bone)->m_restPosition;
            p[0] = ToFloat(a1), p[1] = ToFloat(a2), p[2] = ToFloat(a3);
        }
    } else if (keyword == "BoneRestDirection") {
        if (bone) {
            float* d = AsBone(bone)->m_restDirection;
            // Angles are in degrees in the file and in radians on the nodes, so 90 is stored as
            // about 1.5708. The limits and the pivot rotation below are converted the same way.
            d[0] = ToFloat(a1) * kDegreesToRadians, d[1] = ToFloat(a2) * kDegreesToRadians,
            d[2] = ToFloat(a3) * kDegreesToRadians;
        }
    } else if (keyword == "BoneRestLength") {
        if (bone) AsBone(bone)->m_restLength = ToFloat(a1);
    } else if (keyword == "BoneMinRange") {
        // Either range keyword switches the limited range on, even if the other one does not
        // appear.
        if (bone) AsBone(bone)->m_minRange = ToFloat(a1), AsBone(bone)->m_limitedRange = 1;
    } else if (keyword == "BoneMaxRange") {
        if (bone) AsBone(bone)->m_maxRange = ToFloat(a1), AsBone(bone)->m_limitedRange = 1;
    } else if (keyword == "BoneFalloffType") {
        m_boneFalloffType = ParseDecimal(a1);
    } else if (keyword == "BoneStrength") {
        if (bone) AsBone(bone)->m_strength = ToFloat(a1);
    } else if (keyword == "ScaleBoneStrength") {
        if (bone) AsBone(bone)->m_scaleStrength = ParseDecimal(a1);
    } else if (keyword == "HLimits" || keyword == "PLimits" || keyword == "BLimits") {
        if (bone) {
            Scenegraph::Bone* b = AsBone(bone);
            // The first letter of the keyword selects the pair of limits: H for heading, P for
            // pitch, B for bank.
            float* limits = keyword[0] == 'H' ? b->m_headingLimits : keyword[0] == 'P' ? b->m_pitchLimits : b->m_bankLimits;
            limits[0] = ToFloat(a1) * kDegreesToRadians;
            limits[1] = ToFloat(a2) * kDegreesToRadians;
        }
    } else if (keyword == "PivotPosition") {
        if (last) last->m_node->SetPivotPosition(ToFloat(a1), ToFloat(a2), ToFloat(a3));
    } else if (keyword == "PivotRotation") {
        if (last)
            last->m_node->SetPivotRotation(ToFloat(a1) * kDegreesToRadians, ToFloat(a2) * kDegreesToRadians,
                                           ToFloat(a3) * kDegreesToRadians);
    } else if (keyword == "ParentItem") {
        if (last) last->m_parentIdText = a1;
    } else if (keyword == "MatchGoalOrientation") {
        if (last) last->m_matchGoalOrientation = ParseDecimal(a1);
    } else if (keyword == "GoalObject") {
        if (last) SetGoal(last, a1);
    } else if (keyword == "NumChannels") {
        m_channelCount = ParseDecimal(a1);
    } else if (keyword == "Channel") {
        m_channel = ParseDecimal(a1);
    } else if (keyword == "ObjectMotion") {
        // Null objects use the same keyword as objects, so the newest item decides. If it is the
        // newest null, the keys go to that null; otherwise they go to the last object.
        m_target = (!m_nulls.empty() && last == m_nulls.back()) ? Target::NullMotion : Target::ObjectMotion;
    } else if (keyword == "CameraMotion") {
        m_target = Target::CameraMotion;
    } else if (keyword == "LightMotion") {
        m_target = Target::LightMotion;
    } else if (keyword == "BoneMotion") {
        m_target = Target::BoneMotion;
    } else if (keyword == "TargetItem" || keyword == "PoleItem" || keyword == "PositionItem") {
        // Linked by the whole id: a bone's index sits in bits 16 and up, so
        // the shifted index would name no item.
        if (last) {
            uint32_t& id = keyword == "TargetItem" ? last->m_targetId
                         : keyword == "PoleItem"   ? last->m_poleId
                                                   : last->m_positionId;
            id = ParseHex(a1);
        }
    } else if (keyword == "UseBonesFrom") {
        if (object) object->m_useBonesFrom = a1;
    } else if (keyword == "Server") {
        ParseServer(tokens, handler);
    } else if (keyword == "Plugin") {
        ParsePlugin(tokens, handler);
    } else if (keyword == "ObjectDissolve") {
        if (object) {
            // "(envelope)" in place of a number means that the value is animated and follows in an
            // Envelope block, so only the target is set. A number becomes the envelope's default
            // value.
            if (a1 == "(envelope)")
                m_target = Target::ObjectDissolve;
            else if (Core::Envelope* dissolve = object->m_node->FindEnvelope("Object Dissolve"))
                dissolve->SetDefaultValue(ToFloat(a1));
        }
    } else if (keyword == "SubPatchLevel") {
        if (object) object->m_subpatchLevel = ParseDecimal(a1);
    } else if (keyword == "ZoomFactor") {
        if (camera) {
            if (a1 == "(envelope)") {
                m_target = Target::Zoom;
                // The zoom has a single envelope and no channel lines, so the counters are set by
                // hand. With count 1 and channel 0 the next Envelope block is already the last one
                // (0 >= 0) and closes the target. Channel 0 also lies outside 3 to 5, which keeps
                // the rotation fix in ParseEnvelope away from zoom keys.
                m_channelCount = 1;
                m_channel = 0;
            } else {
                static_cast<Scenegraph::LwCameraNode*>(camera->m_node)->m_zoom.SetDefaultValue(ToFloat(a1));
            }
        }
    } else if (keyword == "FrameSize") {
        if (camera) {
            auto* node = static_cast<Scenegraph::LwCameraNode*>(camera->m_node);
            node->m_frameWidth = ToFloat(a1);
            node->m_frameHeight = ToFloat(a2);
        }
    }
    // "BackdropColor", "Connections", "NodeDisplacement" and every other
    // keyword change nothing here.
    return true;
}

// ---- envelopes

void LwsParser::ParseKey(Core::KeyframeKey* key, const std::string& line)
{
    const std::vector<std::string> tokens = SplitSpaces(line);
    // Nothing is written for a line that is not a key, so the key keeps the values it was created
    // with.
    if (tokens.size() < 2 || Core::CompareNoCase(tokens[0], "key") != 0) return;
    // The value comes before the time: "Key 1.5 0.25 0" is value 1.5 at time 0.25 with shape 0.
    key->m_values[0] = ToFloat(TokenAt(tokens, 1));
    key->SetTime(ToFloat(TokenAt(tokens, 2)));
    key->m_interpolation = ParseDecimal(TokenAt(tokens, 3));
    float p[5];
    for (int i = 0; i < 5; ++i) p[i] = ToFloat(TokenAt(tokens, size_t(4 + i)));
    // The meaning of the numbers after the shape depends on it. Shapes 0 to 2 have tension,
    // continuity, bias and two tangents. For other shapes they are two handles, each as time and
    // then value, so p[0] and p[1] are the incoming handle and p[2] and p[3] the outgoing one; the
    // fifth number is not used.
    if (key->m_interpolation >= 0 && key->m_interpolation <= 2) {
        key->m_tension = p[0];
        key->m_continuity = p[1];
        key->m_bias = p[2];
        key->m_inTangent[0] = p[3];
        key->m_outTangent[0] = p[4];
    } else {
        key->m_inHandleValue = p[1];
        key->m_outHandleValue = p[3];
        key->m_inHandleTime = p[0];
        key->m_outHandleTime = p[2];
    }
}

void LwsParser::ParseEnvelope(Core::Envelope* envelope, const std::vector<std::string>& lines, size_t start,
                              BaseObjectLoaderHandler* handler)
{
    ObjectImportProperties* properties = handler ? handler->GetImportProperties() : nullptr;
    TESS_GUARD_VOID(properties, Error, kSource, "importProperties", "No import properties.");
    if (!envelope) return;
    envelope->CreateKeyframes();
    Core::Keyframe* track = envelope->GetTrack();
    if (!track) return;
    // Channels 3 to 5 are the rotations. The fix runs only if the import properties ask for it,
    // and it relies on m_channel still being the number of the envelope being read.
    const bool fixRotation = properties->m_fixUpRotationKeys != 0 && m_channel >= 3 && m_channel <= 5;
    // The line at `start` is passed over without being read. The number of keys is whatever the
    // lines after it contain.
    for (size_t i = start + 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        size_t first = 0;
        while (first < line.size() && std::isspace(uint8_t(line[first]))) ++first;
        size_t end = first;
        while (end < line.size() && !std::isspace(uint8_t(line[end]))) ++end;
        const std::string word = line.substr(first, end - first);
        if (Core::CompareNoCase(word, "key") == 0) {
            Core::KeyframeKey* key = track->CreateKey();
            ParseKey(key, line);
            // The last key is looked up before the new one is added; afterwards the walk could end
            // on the new key itself.
            Core::KeyframeKey* previous = track->GetFirstKey();
            while (previous && previous->GetNext()) previous = previous->GetNext();
            track->AddKey(key, false);
            if (fixRotation && previous) {
                const double pi = 3.141592653589793;
                const float twoPi = 6.2831855f;
                float d = key->m_values[0] - previous->m_values[0];
                // Keeps a rotation within half a turn of the key before it, so that interpolation
                // takes the short way round. From 3.0 to -3.0, d is -6.0, which is below -pi, and
                // the new value becomes 3.0 - 6.0 + 6.2832 = 3.2832. From 0 to 7.0, d is first
                // reduced to 0.7168, and that becomes the value. The previous key has already been
                // adjusted, so the correction carries on along the track.
                if (std::fabs(d) > pi) {
                    if (d > 0) {
                        while (d > twoPi) d -= twoPi;
                    } else {
                        while (d < -twoPi) d += twoPi;
                    }
                    if (d > pi)
                        key->m_values[0] = previous->m_values[0] + d - twoPi;
                    else if (d < -pi)
                        key->m_values[0] = previous->m_values[0] + d + twoPi;
                    else
                        key->m_values[0] = previous->m_values[0] + d;
                }
            }
        } else if (Core::CompareNoCase(word, "behaviors") == 0) {
            // Split from behind the keyword, so token 0 is the behaviour before the first key and
            // token 1 the one after the last.
            const std::vector<std::string> tokens = SplitSpaces(line.substr(end));
            track->SetPreBehaviour(int32_t(std::strtoul(TokenAt(tokens, 0).c_str(), nullptr, 10)));
            track->SetPostBehaviour(int32_t(std::strtoul(TokenAt(tokens, 1).c_str(), nullptr, 10)));
        } else if (word == "}") {
            break;
        }
    }
    track->UpdateKeyIndex();
}

Core::Envelope* LwsParser::ChooseEnvelope()
{
    auto channelOf = [&](LwsItem* item) -> Core::Envelope* {
        // Channels 0 to 8 are the nine transform envelopes. Another number, or an item that is not
        // there, gives null, and the block is then dropped.
        if (!item || m_channel < 0 || m_channel > 8) return nullptr;
        return item->m_node->GetTransformEnvelope(m_channel);
    };
    switch (m_target) {
    case Target::ObjectMotion: return channelOf(Last(m_objects));
    case Target::NullMotion: return channelOf(Last(m_nulls));
    case Target::CameraMotion: return channelOf(Last(m_cameras));
    case Target::LightMotion: return channelOf(Last(m_lights));
    case Target::BoneMotion: return channelOf(Last(m_bones));
    // From here on the last entry is used without a test. ParseEnvelopeBlock calls this only after
    // it has found the list for the target not empty, and another caller would have to do the
    // same.
    case Target::ObjectDissolve: return Last(m_objects)->m_node->FindEnvelope("Object Dissolve");
    case Target::Fertilizer: return Last(m_objects)->m_node->FindEnvelope("Fertilizer Time");
    case Target::Zoom: return &static_cast<Scenegraph::LwCameraNode*>(Last(m_cameras)->m_node)->m_zoom;
    case Target::ScalarServer: return &m_scalarServers.back()->m_envelope;
    default: return nullptr;
    }
}

bool LwsParser::ParseBlock(const std::string& blockName, const std::vector<std::string>& blockLines,
                           BaseObjectLoaderHandler* handler)
{
    // A block of another name hands on the first block nested in it (one
    // level at a time, without recursion). A nested block's lines are the
    // rest of the line that opened it (the words after its name), then the
    // given lines from `start` on: each level moves the start on instead of
    // copying the lines, and only the block a reader takes is gathered.
    std::string name = blockName;
    size_t start = 0;
    std::vector<std::string> head; // the opening line's remaining words, from headFrom
    size_t headFrom = 0;
    auto gather = [&]() {
        std::vector<std::string> lines;
        lines.reserve(blockLines.size() - start + 1);
        if (headFrom < head.size()) lines.push_back(JoinFrom(head, headFrom));
        lines.insert(lines.end(), blockLines.begin() + std::ptrdiff_t(start), blockLines.end());
        return lines;
    };
    for (int32_t depth = 1;; ++depth) {
        if (name == "Envelope") {
            ParseEnvelopeBlock(gather(), handler);
            return true;
        }
        if (name == "KeyedMorph") {
            ParseKeyedMorph(gather(), handler);
            return true;
        }
        // Ends the search at once, so envelopes nested inside this block are not read into the
        // current target.
        if (name == "motionMixerData") return true;
        // When there is no server target, or ParseParameterValue returns false, the search goes on
        // into the block, where a nested Envelope can still be found.
        if (name == "ParameterValue" && HasServerTarget() && ParseParameterValue(gather(), handler)) return true;
        if (name == "Connections") {
            ParseConnections(gather());
            return true;
        }
        // Stands after the readers above, so a known block at exactly kMaxBlockDepth is still
        // read; only going deeper is refused.
        TESS_GUARD_FALSE(depth < kMaxBlockDepth, Warning, kSource, "depth < kMaxBlockDepth",
                         "scene " << m_scenePath << ": blocks nested deeper than " << kMaxBlockDepth
                                  << " levels; the deeper ones are skipped");
        // The nested block may open on the same line as its parent. Then only headFrom moves on,
        // past the brace and the name, and `start` stays where it is.
        if (headFrom < head.size() && head[headFrom] == "{") {
            name = TokenAt(head, headFrom + 1);
            headFrom += 2;
            continue;
        }
        size_t i = start;
        std::vector<std::string> tokens;
        for (; i < blockLines.size(); ++i) {
            tokens = SplitSpaces(blockLines[i]);
            if (TokenAt(tokens, 0) == "{") break;
        }
        // No further block inside: there is nothing to read, and this counts as success.
        if (i == blockLines.size()) return true;
        // The name must be copied before the swap, which leaves the old head in `tokens`.
        name = TokenAt(tokens, 1);
        head.swap(tokens);
        headFrom = 2;
        start = i + 1;
    }
}

bool LwsParser::HasServerTarget() const
{
    // Besides the target, the matching list must have an entry, since a server's values go to an
    // item of that list.
    return (m_target == Target::VectorServer && !m_vectorServers.empty()) ||
           (m_target == Target::ScalarServer && !m_scalarServers.empty());
}

void LwsParser::ParseEnvelopeBlock(const std::vector<std::string>& lines, BaseObjectLoaderHandler* handler)
{
    // True when the target has an item to receive keys. Targets not named in the switch leave it
    // false, and their blocks are ignored.
    bool listed = false;
    switch (m_target) {
    case Target::ObjectMotion:
    case Target::ObjectDissolve:
    case Target::Fertilizer:
    case Target::MorphMixer: listed = !m_objects.empty(); break;
    case Target::NullMotion: listed = !m_nulls.empty(); break;
    case Target::CameraMotion:
    case Target::Zoom: listed = !m_cameras.empty(); break;
    case Target::LightMotion: listed = !m_lights.empty(); break;
    case Target::BoneMotion: listed = !m_bones.empty(); break;
    case Target::ScalarServer: listed = !m_scalarServers.empty(); break;
    default: break;
    }
    // Returns before the channel is counted, so a block too short to hold a key does not close the
    // target.
    if (!listed || lines.size() < 2) return;
    // The envelope is chosen before the target may change to Done, for which ChooseEnvelope
    // returns null. A morph mixer block has no envelope here, but it still counts as a channel
    // read.
    Core::Envelope* envelope = m_target == Target::MorphMixer ? nullptr : ChooseEnvelope();
    // With nine channels the target stays open for 0 to 7 and closes at 8 (8 >= 9 - 1). Envelope
    // blocks after that are ignored until another keyword sets a target.
    if (m_channel >= m_channelCount - 1) m_target = Target::Done;
    if (envelope) ParseEnvelope(envelope, lines, 0, handler);
}

} // namespace Tessarine::TessarineResource
