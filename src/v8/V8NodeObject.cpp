// The Node and RSS feed node objects of scripts: a node's name, times and
// children, its properties by path, the envelopes, world position and text
// of its run-time node, and the entries of a feed node.
#include "fxbase/application/Layer.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/RuntimeNode.h"
#include "fxbase/application/Time.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/feeds/FeedText.h"
#include "scenegraph/feeds/RSSFeedItem.h"
#include "scenegraph/feeds/RSSFeedItemList.h"
#include "scenegraph/feeds/RSSFeedNode.h"
#include "scenegraph/feeds/RSSTextSelectorNode.h"
#include "scenegraph/text/TextNode.h"
#include "v8/FindPropertyByPath.h"
#include "v8/V8Objects.h"
#include "v8/V8Values.h"

#include <js/Array.h>
#include <js/PropertyAndElement.h>
#include <js/PropertySpec.h>
#include <jsapi.h>

#include <cmath>

namespace Tessarine::V8 {

// The script object holds no node pointer, only two texts: the node's GUID in slot 0 and its
// layer's GUID in slot 1. Both are looked up again on each call, so a script may keep an object
// longer than its node stays in the document. Callers must therefore expect null at any call.
FXBase::Node* ResolveNodeObject(JSContext* cx, JSObject* object)
{
    if (!object) return nullptr;
    JS::RootedObject holder(cx, object);
    const std::string nodeGuid = SlotText(cx, holder, 0);
    if (nodeGuid.empty()) return nullptr;
    FXBase::Layer* layer = FindScriptLayer(SlotText(cx, holder, 1));
    return layer ? layer->FindNodeByGuid(nodeGuid) : nullptr;
}

namespace {

// The holder of a method shared by both kinds.
JSObject* NodeHolder(const JS::CallArgs& args)
{
    // Node is tried first, then RSSFeedNode; null when the script called the method on some other
    // object.
    JSObject* holder = HolderOf(args, &kNodeClass);
    return holder ? holder : HolderOf(args, &kRSSFeedNodeClass);
}

FXBase::Node* HolderNode(JSContext* cx, const JS::CallArgs& args)
{
    return ResolveNodeObject(cx, NodeHolder(args));
}

// The run-time scene-graph node of the holder's node, when it is a T of
// the type id's kind.
template <class T> T* HolderSceneNode(JSContext* cx, const JS::CallArgs& args, uint32_t typeId = T::kTypeId)
{
    // Walks from the script object to the node, its run-time node and the scene-graph node; a gap
    // at any step ends in null. The result must pass both the C++ cast and the engine's own type
    // id test.
    FXBase::Node* node = HolderNode(cx, args);
    FXBase::RuntimeNode* runtime = node ? node->GetSceneNode() : nullptr;
    auto* sceneNode = dynamic_cast<T*>(FXBase::SceneNodeOf(runtime));
    return sceneNode && sceneNode->IsKindOf(typeId) ? sceneNode : nullptr;
}

// The property at the path argument (which must be a string value).
FXBase::Property* PathProperty(JSContext* cx, const JS::CallArgs& args, FXBase::Node*& node)
{
    // Set before the arguments are looked at, so node can be non-null while the result is null.
    // Callers test the returned property, and a non-null property implies a non-null node.
    node = HolderNode(cx, args);
    // Other values are not converted to a path: GetInt(5) finds nothing and returns undefined.
    if (!node || args.length() < 1 || !args[0].isString()) return nullptr;
    const std::optional<std::string> path = ToUtf8(cx, args[0]);
    return path ? FindPropertyByPath(*node, *path) : nullptr;
}

FXBase::PropertyNumber* PathNumber(JSContext* cx, const JS::CallArgs& args, FXBase::Node*& node)
{
    // The cast gives null both for a path that finds nothing and for a property that is not a
    // number, so callers need one test for the two cases.
    return dynamic_cast<FXBase::PropertyNumber*>(PathProperty(cx, args, node));
}

bool GetNumChildren(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    FXBase::Node* node = HolderNode(cx, args);
    // A script cannot tell a node without children from one that no longer resolves: both give 0.
    args.rval().setInt32(node ? node->GetNumChildLinks() : 0);
    return true;
}

bool GetStartTime(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    FXBase::Node* node = HolderNode(cx, args);
    // An unresolved node also gives 0, the same as a node that starts at 0.
    args.rval().setInt32(node ? node->GetTime().GetStart() : 0);
    return true;
}

bool GetEndTime(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    FXBase::Node* node = HolderNode(cx, args);
    args.rval().setInt32(node ? node->GetTime().GetEnd() : 0);
    return true;
}

bool GetName(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    FXBase::Node* node = HolderNode(cx, args);
    // An unresolved node gives the empty string, not undefined as the property getters do.
    ReturnUtf8(cx, args, node ? node->GetName() : std::string());
    return true;
}

bool GetInt(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // The return value shares its place with the called function in vp, so it must be set on every
    // path. Setting it first lets each early exit below return undefined.
    args.rval().setUndefined();
    FXBase::Node* node = nullptr;
    if (FXBase::PropertyNumber* number = PathNumber(cx, args, node)) {
        // Only channel 0 is read, so a property with several channels shows the script just its
        // first.
        const float value = number->GetChannelValue(0);
        // Truncated toward zero; values beyond the integers saturate.
        const double truncated = std::trunc(double(value));
        // NaN is tested first because it fails both range comparisons and converting it to an
        // integer is undefined. The limits are compared as doubles, since 2147483647 has no exact
        // float. So 2.9 gives 2, -2.9 gives -2, and 3e9 gives 2147483647.
        args.rval().setInt32(std::isnan(truncated)       ? 0
                             : truncated >= 2147483647.0  ? INT32_MAX
                             : truncated <= -2147483648.0 ? INT32_MIN
                                                          : int32_t(truncated));
    }
    return true;
}

bool GetFloat(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    FXBase::Node* node = nullptr;
    // Widening keeps the float's exact value, so a stored 0.1 reaches the script as
    // 0.10000000149011612.
    if (FXBase::PropertyNumber* number = PathNumber(cx, args, node))
        args.rval().setDouble(double(number->GetChannelValue(0)));
    return true;
}

bool SetInt(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    FXBase::Node* node = nullptr;
    // With fewer than two arguments the path is not even looked up, and the call changes nothing.
    FXBase::PropertyNumber* number = args.length() >= 2 ? PathNumber(cx, args, node) : nullptr;
    // A value exists only when the property was found and the argument converted, so the one test
    // below covers both failures. Past it, number and node are both non-null.
    const std::optional<int32_t> value = number ? ArgInt32(cx, args, 1) : std::nullopt;
    if (!value) return true;
    number->SetChannelValueInt(*value, 0);
    // The node is told after the new value is stored, so whatever it does in response sees that
    // value. Keep this order in all the setters.
    node->OnPropertyChanged(number);
    return true;
}

bool SetFloat(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    FXBase::Node* node = nullptr;
    FXBase::PropertyNumber* number = args.length() >= 2 ? PathNumber(cx, args, node) : nullptr;
    const std::optional<double> value = number ? ArgNumber(cx, args, 1) : std::nullopt;
    if (!value) return true;
    // The script's double is narrowed to a float, which holds whole numbers exactly only up to
    // 16777216: 16777217 is stored as 16777216.
    number->SetChannelValue(float(*value), 0);
    node->OnPropertyChanged(number);
    return true;
}

bool GetString(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    FXBase::Node* node = nullptr;
    // Any kind of property will do here, since the text comes from the property itself; GetInt and
    // GetFloat accept numeric ones only.
    if (FXBase::Property* property = PathProperty(cx, args, node)) ReturnUtf8(cx, args, property->GetValueText());
    return true;
}

bool SetString(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    FXBase::Node* node = nullptr;
    FXBase::Property* property = args.length() >= 2 ? PathProperty(cx, args, node) : nullptr;
    // As in SetInt, a text exists only if the property was found, so the test below guards
    // property and node as well.
    const std::optional<std::string> text = property ? ArgUtf8(cx, args, 1) : std::nullopt;
    if (!text) return true;
    // The property parses the text itself. It gets a C string, so anything after an embedded null
    // character is not seen.
    property->FromText(text->c_str());
    node->OnPropertyChanged(property);
    return true;
}

// Envelopes belong to the run-time scene node, so the result is null while the node has none, as
// well as when the name argument is unusable or no envelope is found under it.
Scenegraph::Envelope* NamedEnvelope(JSContext* cx, const JS::CallArgs& args)
{
    auto* sceneNode = HolderSceneNode<Scenegraph::BaseNode>(cx, args);
    const std::optional<std::string> name = sceneNode ? ArgUtf8(cx, args, 0) : std::nullopt;
    return name ? sceneNode->FindEnvelope(name->c_str()) : nullptr;
}

bool GetEnvelopeValue(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    if (Scenegraph::Envelope* envelope = NamedEnvelope(cx, args)) args.rval().setDouble(double(envelope->GetValue()));
    return true;
}

bool SetEnvelopeValue(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    // The argument count is checked before the envelope is searched, so a call without a value
    // leaves the envelope as it was.
    Scenegraph::Envelope* envelope = args.length() >= 2 ? NamedEnvelope(cx, args) : nullptr;
    const std::optional<double> value = envelope ? ArgNumber(cx, args, 1) : std::nullopt;
    if (!value) return true;
    // The default and the current value both take the script's number. SetValue comes last, so the
    // current value ends up as given whatever SetDefaultValue does to it.
    envelope->SetDefaultValue(float(*value));
    envelope->SetValue(float(*value));
    return true;
}

// The text is decoded from UTF-8 into the node's UTF-16 text.
bool SetText(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    // The text goes straight to the run-time text node. The node's properties are not touched and
    // OnPropertyChanged is not called, unlike in SetString. Nodes of another kind are left alone.
    auto* textNode = HolderSceneNode<Scenegraph::TextNode>(cx, args);
    const std::optional<std::string> text = textNode ? ArgUtf8(cx, args, 0) : std::nullopt;
    if (text) textNode->SetText(Scenegraph::FeedText::DecodeUtf8(*text));
    return true;
}

bool GetWorldPosition(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    FXBase::Node* node = HolderNode(cx, args);
    // No scene-graph type is asked for here, so any node that has a run-time node gives a
    // position; without one the result stays undefined.
    FXBase::RuntimeNode* runtime = node ? node->GetSceneNode() : nullptr;
    if (!runtime) return true;
    const Core::Vector3 position = runtime->GetTranslation();
    JS::RootedValueArray<3> values(cx);
    values[0].setDouble(double(position.x));
    values[1].setDouble(double(position.y));
    values[2].setDouble(double(position.z));
    JSObject* array = JS::NewArrayObject(cx, values);
    // When the array cannot be made, the engine leaves an exception pending. It is cleared because
    // the function still returns true, which tells the engine that nothing was thrown.
    if (array)
        args.rval().setObject(*array);
    else
        JS_ClearPendingException(cx);
    return true;
}

bool AsRSSFeedNode(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    // Only a Node object is accepted, so calling this on a feed object gives undefined. The holder
    // is rooted because its layer slot may be read again further down.
    JS::RootedObject holder(cx, HolderOf(args, &kNodeClass));
    FXBase::Node* node = ResolveNodeObject(cx, holder);
    auto* feed = node ? dynamic_cast<Scenegraph::RSSFeedNode*>(FXBase::SceneNodeOf(node->GetSceneNode())) : nullptr;
    if (!feed || !feed->IsKindOf(Scenegraph::RSSFeedNode::kTypeId)) return true;
    // The new object is resolved through its layer, so it needs a layer GUID. The node's present
    // layer is preferred; the one stored in the holder serves when the node has no layer.
    const std::string layerGuid = node->GetLayer() ? node->GetLayer()->GetGuid() : SlotText(cx, holder, 1);
    // The new object names the same node by the same GUID; what changes is its class, and with it
    // the methods the script can call.
    JSObject* object = NewNodeObject(cx, ObjectKind::RSSFeedNode, node->GetGuid(), layerGuid);
    if (object) args.rval().setObject(*object);
    return true;
}

bool RSSTextSelectorChangeText(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    // HolderSceneNode accepts both classes, so this test is what keeps out a feed object on which
    // a script invokes the function through call().
    if (HolderOf(args, &kNodeClass))
        if (auto* selector = HolderSceneNode<Scenegraph::RSSTextSelectorNode>(cx, args)) selector->ChangeText();
    return true;
}

// --- feed methods (RSS feed node objects only)

Scenegraph::RSSFeedNode* HolderFeed(JSContext* cx, const JS::CallArgs& args)
{
    // The class test comes first, so a Node object is refused even when its run-time node is a
    // feed: the script has to go through AsRSSFeedNode.
    return HolderOf(args, &kRSSFeedNodeClass) ? HolderSceneNode<Scenegraph::RSSFeedNode>(cx, args) : nullptr;
}

// The entry of the index argument; null out of range (negative included).
const Scenegraph::RSSFeedItem* FeedEntry(Scenegraph::RSSFeedNode* feed, int32_t index)
{
    // The feed must not be null. With three entries, indexes 0 to 2 return an entry, while -1 and
    // 3 return null; a feed without a list has no valid index.
    Scenegraph::RSSFeedItemList* list = feed->GetList();
    if (!list || index < 0 || index >= list->GetCount()) return nullptr;
    return list->Get(index);
}

bool GetNumEntries(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    Scenegraph::RSSFeedNode* feed = HolderFeed(cx, args);
    // A feed that has no list yet counts as empty, so 0 covers both that case and a missing feed.
    Scenegraph::RSSFeedItemList* list = feed ? feed->GetList() : nullptr;
    args.rval().setInt32(list ? list->GetCount() : 0);
    return true;
}

// Title or description: the empty string out of range, undefined without
// an index or a feed; the entry's UTF-16 text comes back as the same letters.
bool EntryText(JSContext* cx, unsigned argc, JS::Value* vp, bool title)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    Scenegraph::RSSFeedNode* feed = HolderFeed(cx, args);
    const std::optional<int32_t> index = feed ? ArgInt32(cx, args, 0) : std::nullopt;
    if (!index) return true;
    // Range handling is left to the feed's own getters here; FeedEntry is not used.
    const std::u16string text = title ? feed->GetEntryTitle(*index) : feed->GetEntryDescription(*index);
    ReturnUtf8(cx, args, EncodeUtf8(text));
    return true;
}

bool GetEntryTitle(JSContext* cx, unsigned argc, JS::Value* vp)
{
    // The engine's native function signature has no room for the title flag, so each text gets its
    // own small wrapper.
    return EntryText(cx, argc, vp, true);
}

bool GetEntryDescription(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return EntryText(cx, argc, vp, false);
}

bool GetEntryImageFilename(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    Scenegraph::RSSFeedNode* feed = HolderFeed(cx, args);
    const std::optional<int32_t> index = feed ? ArgInt32(cx, args, 0) : std::nullopt;
    if (!index) return true;
    // The image number is optional: without a usable second argument the first image, 0, is asked
    // for.
    const int32_t image = ArgInt32(cx, args, 1).value_or(0);
    ReturnUtf8(cx, args, feed->GetEntryImageFilename(*index, image));
    return true;
}

bool GetEntryNumImages(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    Scenegraph::RSSFeedNode* feed = HolderFeed(cx, args);
    const std::optional<int32_t> index = feed ? ArgInt32(cx, args, 0) : std::nullopt;
    if (!index) return true;
    const Scenegraph::RSSFeedItem* entry = FeedEntry(feed, *index);
    // An index out of range gives 0, whereas a missing index has already returned undefined above.
    args.rval().setInt32(entry ? int32_t(entry->images.size()) : 0);
    return true;
}

// The entry's value read by the function; 0 out of range, without an
// index or without a feed.
template <int32_t (*Read)(Scenegraph::RSSFeedNode*, const Scenegraph::RSSFeedItem*, int32_t)>
bool EntryNumber(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setInt32(0);
    Scenegraph::RSSFeedNode* feed = HolderFeed(cx, args);
    const std::optional<int32_t> index = feed ? ArgInt32(cx, args, 0) : std::nullopt;
    // The entry is looked up even for readers that use only the index, so Read runs only with a
    // non-null entry and an index inside the list.
    const Scenegraph::RSSFeedItem* entry = index ? FeedEntry(feed, *index) : nullptr;
    if (entry) args.rval().setInt32(Read(feed, entry, *index));
    return true;
}

int32_t EntryCategory(Scenegraph::RSSFeedNode*, const Scenegraph::RSSFeedItem* entry, int32_t)
{
    return entry->category;
}

// Asks the feed rather than the entry, by an index EntryNumber has already checked. The unused
// parameter keeps the signature that the template expects.
int32_t EntryStart(Scenegraph::RSSFeedNode* feed, const Scenegraph::RSSFeedItem*, int32_t index)
{
    return feed->GetEntryStartTime(index);
}

int32_t EntryEnd(Scenegraph::RSSFeedNode* feed, const Scenegraph::RSSFeedItem*, int32_t index)
{
    return feed->GetEntryEndTime(index);
}

// A value of the feed as a whole; 0 without a feed.
template <int32_t (Scenegraph::RSSFeedNode::*Read)() const>
bool FeedNumber(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    Scenegraph::RSSFeedNode* feed = HolderFeed(cx, args);
    // The getter is a template argument, so each instantiation is a plain function that can stand
    // in a method table.
    args.rval().setInt32(feed ? (feed->*Read)() : 0);
    return true;
}

} // namespace

// The rows both tables share; these functions find their holder through NodeHolder and so work on
// either class. The last row has no comma because each use adds one. The number in a row is only
// the function's length property, so the functions must check their argument counts themselves.
#define TESS_NODE_METHODS_COMMON                                            \
    JS_FN("GetNumChildren", GetNumChildren, 0, JSPROP_ENUMERATE),           \
        JS_FN("GetStartTime", GetStartTime, 0, JSPROP_ENUMERATE),           \
        JS_FN("GetEndTime", GetEndTime, 0, JSPROP_ENUMERATE),               \
        JS_FN("GetName", GetName, 0, JSPROP_ENUMERATE),                     \
        JS_FN("GetInt", GetInt, 1, JSPROP_ENUMERATE),                       \
        JS_FN("GetFloat", GetFloat, 1, JSPROP_ENUMERATE),                   \
        JS_FN("SetInt", SetInt, 2, JSPROP_ENUMERATE),                       \
        JS_FN("SetFloat", SetFloat, 2, JSPROP_ENUMERATE)

// JS_DefineFunctions reads rows until JS_FS_END, so that row must stay last.
const JSFunctionSpec kNodeMethods[] = {
    TESS_NODE_METHODS_COMMON,
    JS_FN("GetString", GetString, 1, JSPROP_ENUMERATE),
    JS_FN("SetString", SetString, 2, JSPROP_ENUMERATE),
    JS_FN("GetEnvelopeValue", GetEnvelopeValue, 1, JSPROP_ENUMERATE),
    JS_FN("SetEnvelopeValue", SetEnvelopeValue, 2, JSPROP_ENUMERATE),
    JS_FN("SetText", SetText, 1, JSPROP_ENUMERATE),
    JS_FN("GetWorldPosition", GetWorldPosition, 0, JSPROP_ENUMERATE),
    JS_FN("AsRSSFeedNode", AsRSSFeedNode, 0, JSPROP_ENUMERATE),
    JS_FN("RSSTextSelectorChangeText", RSSTextSelectorChangeText, 0, JSPROP_ENUMERATE),
    JS_FS_END,
};

// The feed rows go through HolderFeed and work on this class only. Every function used here must
// accept kRSSFeedNodeClass, or the script would always get its failure value.
const JSFunctionSpec kRSSFeedNodeMethods[] = {
    TESS_NODE_METHODS_COMMON,
    JS_FN("GetEnvelopeValue", GetEnvelopeValue, 1, JSPROP_ENUMERATE),
    JS_FN("SetEnvelopeValue", SetEnvelopeValue, 2, JSPROP_ENUMERATE),
    JS_FN("GetString", GetString, 1, JSPROP_ENUMERATE),
    JS_FN("SetString", SetString, 2, JSPROP_ENUMERATE),
    JS_FN("GetWorldPosition", GetWorldPosition, 0, JSPROP_ENUMERATE),
    JS_FN("GetNumEntries", GetNumEntries, 0, JSPROP_ENUMERATE),
    JS_FN("GetEntryTitle", GetEntryTitle, 1, JSPROP_ENUMERATE),
    JS_FN("GetEntryStartTime", EntryNumber<EntryStart>, 1, JSPROP_ENUMERATE),
    JS_FN("GetEntryEndTime", EntryNumber<EntryEnd>, 1, JSPROP_ENUMERATE),
    JS_FN("GetEntryCategory", EntryNumber<EntryCategory>, 1, JSPROP_ENUMERATE),
    JS_FN("GetEntryDescription", GetEntryDescription, 1, JSPROP_ENUMERATE),
    JS_FN("GetEntryImageFilename", GetEntryImageFilename, 2, JSPROP_ENUMERATE),
    JS_FN("GetEntryNumImages", GetEntryNumImages, 1, JSPROP_ENUMERATE),
    JS_FN("GetCurrentEntryInTime", FeedNumber<&Scenegraph::RSSFeedNode::GetCurrentEntryInTime>, 0, JSPROP_ENUMERATE),
    JS_FN("GetUpcomingEntryInTime", FeedNumber<&Scenegraph::RSSFeedNode::GetUpcomingEntryInTime>, 0,
          JSPROP_ENUMERATE),
    JS_FN("GetCurrentSourceTime", FeedNumber<&Scenegraph::RSSFeedNode::GetCurrentSourceTime>, 0, JSPROP_ENUMERATE),
    JS_FN("GetCurrentSourceDate", FeedNumber<&Scenegraph::RSSFeedNode::GetCurrentSourceDate>, 0, JSPROP_ENUMERATE),
    JS_FS_END,
};

#undef TESS_NODE_METHODS_COMMON

} // namespace Tessarine::V8
