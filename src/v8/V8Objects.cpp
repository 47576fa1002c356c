/*
 * Defines the classes of the script objects and makes the objects. CreateObjectPrototypes must run
 * first for each global: it stores one prototype per ObjectKind in a reserved slot, where
 * NewScriptObject finds it by the kind's number. The other makers then fill the new object's own
 * slots. Layers and nodes are stored as GUID texts and looked up again on use, while documents and
 * update records are stored as bare pointers that the objects do not own.
 */
#include "v8/V8Objects.h"

#include "fxbase/application/Document.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Scene.h"
#include "v8/V8Values.h"

#include <js/Array.h>
#include <js/Class.h>
#include <js/Exception.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/PropertySpec.h>
#include <jsapi.h>

namespace Tessarine::V8 {

// Slot 0 holds the node's GUID and slot 1 its layer's, the same for both node classes.
const JSClass kNodeClass = {"Node", JSCLASS_HAS_RESERVED_SLOTS(2), nullptr, nullptr, nullptr, nullptr};
const JSClass kRSSFeedNodeClass = {"RSSFeedNode", JSCLASS_HAS_RESERVED_SLOTS(2), nullptr, nullptr, nullptr, nullptr};
const JSClass kLayerClass = {"Layer", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr, nullptr};
const JSClass kDocumentClass = {"Document", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr, nullptr};
// Three pointers: the update record, the layer and the node, in that order.
const JSClass kUpdateContextClass = {"UpdateContext", JSCLASS_HAS_RESERVED_SLOTS(3), nullptr, nullptr, nullptr, nullptr};
namespace {
// A Socket object owns its script socket: the collector frees it with the object.
const JSClassOps kSocketClassOps = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, FinalizeSocketObject, nullptr, nullptr, nullptr};
} // namespace
// The foreground flag makes the collector run FinalizeSocketObject on the main thread, not on a
// background one.
const JSClass kSocketClass = {"Socket", JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE,
                              &kSocketClassOps, nullptr, nullptr, nullptr};
const JSClass kResourceClass = {"Resource", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr, nullptr};

namespace {

// A null table means the kind has no methods or no accessors.
struct KindRow {
    const JSClass* m_class;
    const JSFunctionSpec* m_methods;
    const JSPropertySpec* m_accessors;
};

// In ObjectKind's order.
const KindRow kKinds[] = {
    {&kNodeClass, kNodeMethods, nullptr},
    {&kRSSFeedNodeClass, kRSSFeedNodeMethods, nullptr},
    {&kLayerClass, kLayerMethods, nullptr},
    {&kDocumentClass, kDocumentMethods, nullptr},
    {&kUpdateContextClass, nullptr, kUpdateContextAccessors},
    {&kSocketClass, kSocketMethods, nullptr},
    {&kResourceClass, kResourceMethods, nullptr},
};
// A kind added without a row stops the build; a wrong order is not caught, so keep the rows in
// step with the enum.
static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == size_t(ObjectKind::Count));

} // namespace

bool CreateObjectPrototypes(JSContext* cx, JS::HandleObject global)
{
    JS::RootedObject prototypes(cx, JS::NewArrayObject(cx, 0));
    if (!prototypes) return false;
    for (uint32_t i = 0; i < uint32_t(ObjectKind::Count); ++i) {
        // A plain object: the prototype itself is no holder of its kind.
        JS::RootedObject prototype(cx, JS_NewPlainObject(cx));
        if (!prototype) return false;
        if (kKinds[i].m_methods && !JS_DefineFunctions(cx, prototype, kKinds[i].m_methods)) return false;
        if (kKinds[i].m_accessors && !JS_DefineProperties(cx, prototype, kKinds[i].m_accessors)) return false;
        if (!JS_SetElement(cx, prototypes, i, prototype)) return false;
    }
    // Stored only once every prototype is complete, so a failure above leaves the slot unchanged.
    // The slot also keeps the array alive for as long as the global lives.
    JS_SetReservedSlot(global, kPrototypeSlot, JS::ObjectValue(*prototypes));
    return true;
}

JSObject* NewScriptObject(JSContext* cx, ObjectKind kind)
{
    // The prototypes come from the current global, so the caller must already have entered the
    // script context's realm.
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    if (!global) return nullptr;
    const JS::Value& slot = JS::GetReservedSlot(global, kPrototypeSlot);
    if (!slot.isObject()) return nullptr;
    JS::RootedObject prototypes(cx, &slot.toObject());
    JS::RootedValue prototype(cx);
    if (!JS_GetElement(cx, prototypes, uint32_t(kind), &prototype) || !prototype.isObject()) {
        // Failure is reported by null alone; a pending exception left behind would surface later
        // in the script.
        JS_ClearPendingException(cx);
        return nullptr;
    }
    JS::RootedObject proto(cx, &prototype.toObject());
    JSObject* object = JS_NewObjectWithGivenProto(cx, kKinds[uint32_t(kind)].m_class, proto);
    if (!object) JS_ClearPendingException(cx);
    return object;
}

JSObject* NewDocumentObject(JSContext* cx, FXBase::Document* document)
{
    JSObject* object = NewScriptObject(cx, ObjectKind::Document);
    if (object) SetSlotPointer(object, 0, document);
    return object;
}

JSObject* NewUpdateContextObject(JSContext* cx, FXBase::UpdateContext* record, FXBase::Layer* layer,
                                 FXBase::Node* node)
{
    JSObject* object = NewScriptObject(cx, ObjectKind::UpdateContext);
    if (!object) return nullptr;
    SetSlotPointer(object, 0, record);
    SetSlotPointer(object, 1, layer);
    SetSlotPointer(object, 2, node);
    return object;
}

JSObject* NewLayerObject(JSContext* cx, const std::string& layerGuid)
{
    // Rooted because storing the text can allocate and so start a collection.
    JS::RootedObject object(cx, NewScriptObject(cx, ObjectKind::Layer));
    if (!object || !SetSlotText(cx, object, 0, layerGuid)) return nullptr;
    return object;
}

JSObject* NewNodeObject(JSContext* cx, ObjectKind kind, const std::string& nodeGuid, const std::string& layerGuid)
{
    JS::RootedObject object(cx, NewScriptObject(cx, kind));
    // ResolveNodeObject reads the slots in this order. The kind must be one of the two node kinds,
    // since a class such as Layer has only one slot.
    if (!object || !SetSlotText(cx, object, 0, nodeGuid) || !SetSlotText(cx, object, 1, layerGuid)) return nullptr;
    return object;
}

FXBase::Layer* FindScriptLayer(const std::string& layerGuid)
{
    // Only the first scene of the current document is searched, so a layer in another scene or
    // document is not found.
    FXBase::Document* document = FXBase::Document::GetCurrentDocument();
    if (layerGuid.empty() || !document || document->GetNumScenes() == 0) return nullptr;
    FXBase::Scene* scene = document->GetScene(0);
    return scene ? scene->FindLayerByGuid(layerGuid) : nullptr;
}

} // namespace Tessarine::V8
