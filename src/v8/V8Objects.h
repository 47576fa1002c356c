#pragma once
// The seven kinds of object scripts are handed (never construct): Node, RSS
// feed node, Layer, Document, UpdateContext, Socket and Resource. Each kind
// is an engine class with reserved slots for its internal fields; its
// methods and accessors live on a prototype that every script context
// builds once and keeps in its global. A method first checks that its
// holder is of its own kind and otherwise gives its default result.

#include <js/TypeDecls.h>

#include <cstdint>
#include <string>

struct JSClass;
struct JSFunctionSpec;
struct JSPropertySpec;

namespace Tessarine::FXBase {
class Document;
class Layer;
class Node;
struct UpdateContext;
} // namespace Tessarine::FXBase

namespace Tessarine::V8 {

enum class ObjectKind : uint32_t { Node, RSSFeedNode, Layer, Document, UpdateContext, Socket, Resource, Count };

extern const JSClass kNodeClass;
extern const JSClass kRSSFeedNodeClass;
extern const JSClass kLayerClass;
extern const JSClass kDocumentClass;
extern const JSClass kUpdateContextClass;
extern const JSClass kSocketClass;
extern const JSClass kResourceClass;

// The method and accessor lists of each kind (defined beside the methods).
extern const JSFunctionSpec kNodeMethods[];
extern const JSFunctionSpec kRSSFeedNodeMethods[];
extern const JSFunctionSpec kLayerMethods[];
extern const JSFunctionSpec kDocumentMethods[];
extern const JSPropertySpec kUpdateContextAccessors[];
extern const JSFunctionSpec kSocketMethods[];
extern const JSFunctionSpec kResourceMethods[];

// The global's reserved slot that holds the context's prototypes.
constexpr uint32_t kPrototypeSlot = 0;

// Builds the prototypes of every kind into the global's slot; false when
// the engine refused.
bool CreateObjectPrototypes(JSContext* cx, JS::HandleObject global);
// A new object of the kind in the current context, its fields empty; null
// on failure (nothing pending).
JSObject* NewScriptObject(JSContext* cx, ObjectKind kind);

// The objects with their fields filled.
JSObject* NewDocumentObject(JSContext* cx, FXBase::Document* document);
JSObject* NewUpdateContextObject(JSContext* cx, FXBase::UpdateContext* record, FXBase::Layer* layer,
                                 FXBase::Node* node);
JSObject* NewLayerObject(JSContext* cx, const std::string& layerGuid);
JSObject* NewNodeObject(JSContext* cx, ObjectKind kind, const std::string& nodeGuid, const std::string& layerGuid);

// Frees the script socket of a Socket object the collector took.
void FinalizeSocketObject(JS::GCContext* gcx, JSObject* object);
// A new Socket object owning the script socket (deleted when it cannot be made).
class ScriptSocket;
JSObject* NewSocketObject(JSContext* cx, ScriptSocket* socket);

// Objects carry identities, not pointers: each call finds its layer again
// in scene 0 of the current document (null when any step finds nothing).
FXBase::Layer* FindScriptLayer(const std::string& layerGuid);
// The node of a Node or RSS feed node object: its layer as above, then the
// node of the layer by its identity.
FXBase::Node* ResolveNodeObject(JSContext* cx, JSObject* object);

} // namespace Tessarine::V8
