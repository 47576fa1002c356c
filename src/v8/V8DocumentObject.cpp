// The Document and Layer objects of scripts.
#include "fxbase/application/Document.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/LayerVisibleEvent.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/Time.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyNumber.h"
#include "fxbase/property/PropertyString.h"
#include "v8/V8Globals.h"
#include "v8/V8Objects.h"
#include "v8/V8Values.h"

#include <js/Conversions.h>
#include <js/PropertySpec.h>
#include <jsapi.h>

namespace Tessarine::V8 {

namespace {

// Slot 0 of a Document object holds a raw pointer. Null comes back when the call's holder is not a
// Document object, and the callers then answer with their default value.
FXBase::Document* HolderDocument(const JS::CallArgs& args)
{
    JSObject* holder = HolderOf(args, &kDocumentClass);
    return holder ? static_cast<FXBase::Document*>(SlotPointer(holder, 0)) : nullptr;
}

// Takes a null document too, so callers can pass HolderDocument's result straight in. The layer
// functions of Document work on scene 0 alone.
FXBase::Scene* FirstScene(FXBase::Document* document)
{
    return document && document->GetNumScenes() > 0 ? document->GetScene(0) : nullptr;
}

// Leaves the return value as the caller set it when there is no layer or no object could be made,
// so callers set undefined first. The script object is given the layer's guid, not its pointer.
void ReturnLayer(JSContext* cx, const JS::CallArgs& args, FXBase::Layer* layer)
{
    JSObject* object = layer ? NewLayerObject(cx, layer->GetGuid()) : nullptr;
    if (object) args.rval().setObject(*object);
}

bool DocumentGetNumLayers(JSContext* cx, unsigned argc, JS::Value* vp)
{
    (void)cx;
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    FXBase::Scene* scene = FirstScene(HolderDocument(args));
    // Without a document or scene the count is 0, so a script's loop over the layers simply does
    // not run.
    args.rval().setInt32(scene ? scene->GetNumLayers() : 0);
    return true;
}

bool DocumentGetLayer(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // The return value shares its slot with the callee, not with "this" or the arguments, so a
    // default can be stored before those are read. Every early return below then yields undefined.
    args.rval().setUndefined();
    FXBase::Scene* scene = FirstScene(HolderDocument(args));
    const std::optional<int32_t> index = ArgInt32(cx, args, 0);
    // Valid indices run from 0 to GetNumLayers() - 1: with 3 layers, 2 is accepted while 3 and -1
    // give undefined instead of an exception.
    if (!scene || !index || *index < 0 || *index >= scene->GetNumLayers()) return true;
    ReturnLayer(cx, args, scene->GetLayer(*index));
    return true;
}

bool DocumentFindLayer(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    FXBase::Scene* scene = FirstScene(HolderDocument(args));
    const std::optional<std::string> name = ArgUtf8(cx, args, 0);
    if (!scene || !name) return true;
    // The name must match exactly, case included, and of several layers with the same name the one
    // with the lowest index wins.
    for (int32_t i = 0; i < scene->GetNumLayers(); ++i) {
        FXBase::Layer* layer = scene->GetLayer(i);
        if (layer && layer->GetName() == *name) {
            ReturnLayer(cx, args, layer);
            return true;
        }
    }
    return true;
}

// The exposed entry of the unique id (any case of ASCII letters) when it
// binds properties and is not the layer selection.
FXBase::Document::ExposedProperty* FindExposedEntry(FXBase::Document* document, const std::string& key)
{
    // The cast also turns a failed lookup into null, so one test covers both an unknown key and an
    // entry of another type.
    auto* entry = dynamic_cast<FXBase::Document::ExposedProperty*>(document->FindExposedPropertyNoCase(key.c_str()));
    if (!entry || entry->GetKind() == 1) return nullptr;
    return entry;
}

// Answers 0 for an unknown key, an entry without targets or a property that is neither number nor
// string, so a script can't tell these from a number that is 0.
bool DocumentGetExposedPropertyValue(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setInt32(0);
    FXBase::Document* document = HolderDocument(args);
    const std::optional<std::string> key = ArgUtf8(cx, args, 0);
    if (!document || !key) return true;
    FXBase::Document::ExposedProperty* entry = FindExposedEntry(document, *key);
    // An entry may bind several properties; the first one stands for them all when reading, while
    // the setter below writes each of them.
    if (!entry || entry->m_targets.GetCount() == 0 || !entry->m_targets[0].m_property) return true;
    FXBase::Property* property = entry->m_targets[0].m_property;
    if (auto* number = dynamic_cast<FXBase::PropertyNumber*>(property))
        args.rval().setDouble(double(number->GetChannelValue(0)));
    else if (property->GetPropertyType() == FXBase::Property::KIND_STRING)
        ReturnUtf8(cx, args, property->GetValueText());
    return true;
}

// Returns 0 whether or not anything was written. The value goes to every target of the entry, and
// one that can't take it is skipped without holding up the others.
bool DocumentSetExposedPropertyValue(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setInt32(0);
    FXBase::Document* document = HolderDocument(args);
    const std::optional<std::string> key = ArgUtf8(cx, args, 0);
    if (!document || !key || args.length() < 2) return true;
    FXBase::Document::ExposedProperty* entry = FindExposedEntry(document, *key);
    if (!entry) return true;
    for (int32_t i = 0; i < entry->m_targets.GetCount(); ++i) {
        FXBase::Property* property = entry->m_targets[i].m_property;
        if (!property) continue;
        if (auto* number = dynamic_cast<FXBase::PropertyNumber*>(property)) {
            // The argument is converted inside the loop because the targets may differ in type:
            // the same value is read as a number for one and as text for the next.
            const std::optional<double> value = ArgNumber(cx, args, 1);
            if (!value) continue;
            number->SetChannelValue(float(*value), 0);
        } else if (property->GetPropertyType() == FXBase::Property::KIND_STRING) {
            const std::optional<std::string> text = ArgUtf8(cx, args, 1);
            if (!text) continue;
            property->FromString(*text);
        } else {
            continue;
        }
        // Reached just for targets that were written, since the branches above continue otherwise.
        // The property is evaluated before its owner node, if it has one, is notified.
        property->Evaluate(0.0f, true);
        if (property->GetOwnerNode()) property->NotifyOwner();
    }
    return true;
}

// --- Layer

FXBase::Layer* HolderLayer(JSContext* cx, const JS::CallArgs& args)
{
    JSObject* holder = HolderOf(args, &kLayerClass);
    // The slot holds text that is looked up again on each call, so a script may keep a Layer
    // object after the layer is gone: the lookup then gives null and the methods fall back to
    // their defaults.
    return holder ? FindScriptLayer(SlotText(cx, holder, 0)) : nullptr;
}

void ReturnNode(JSContext* cx, const JS::CallArgs& args, FXBase::Node* node, FXBase::Layer* layer)
{
    if (!node) return;
    // The node's own layer takes precedence; the layer the search started from is used when the
    // node reports none.
    FXBase::Layer* own = node->GetLayer() ? node->GetLayer() : layer;
    JSObject* object = NewNodeObject(cx, ObjectKind::Node, node->GetGuid(), own ? own->GetGuid() : std::string());
    if (object) args.rval().setObject(*object);
}

bool LayerGetNode(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    FXBase::Layer* layer = HolderLayer(cx, args);
    const std::optional<int32_t> index = ArgInt32(cx, args, 0);
    if (!layer || !index || *index < 0 || *index >= layer->GetNumNodes()) return true;
    ReturnNode(cx, args, layer->GetNode(*index), layer);
    return true;
}

bool LayerGetNumNodes(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    FXBase::Layer* layer = HolderLayer(cx, args);
    args.rval().setInt32(layer ? layer->GetNumNodes() : 0);
    return true;
}

bool LayerFindNode(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    FXBase::Layer* layer = HolderLayer(cx, args);
    const std::optional<std::string> name = ArgUtf8(cx, args, 0);
    if (!layer || !name) return true;
    // A name without a match needs no test here, as ReturnNode leaves the undefined set above when
    // the node is null.
    ReturnNode(cx, args, layer->FindNodeByName(*name), layer);
    return true;
}

bool LayerGetStartTime(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    FXBase::Layer* layer = HolderLayer(cx, args);
    // A missing layer gives 0, the same answer as a layer that starts at 0.
    args.rval().setInt32(layer ? layer->GetTime().GetStart() : 0);
    return true;
}

bool LayerGetEndTime(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    FXBase::Layer* layer = HolderLayer(cx, args);
    args.rval().setInt32(layer ? layer->GetTime().GetEnd() : 0);
    return true;
}

bool LayerGetName(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    FXBase::Layer* layer = HolderLayer(cx, args);
    ReturnUtf8(cx, args, layer ? layer->GetName() : std::string());
    return true;
}

bool LayerGetVisible(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    FXBase::Layer* layer = HolderLayer(cx, args);
    args.rval().setBoolean(layer && layer->GetVisible());
    return true;
}

bool LayerSetVisible(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    FXBase::Layer* layer = HolderLayer(cx, args);
    if (!layer || args.length() < 1) return true;
    // JavaScript truthiness decides: 0, "" and null hide the layer, while the non-empty string "0"
    // shows it.
    const bool visible = JS::ToBoolean(args[0]);
    layer->SetVisible(visible);
    // The event follows the state change and carries the same value. There is no comparison with
    // the earlier state, so setting the same value twice sends two events.
    FXBase::LayerVisibleEvent event;
    event.SetVisible(visible);
    layer->SendEvent(event);
    return true;
}

bool LayerResetState(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    FXBase::Layer* layer = HolderLayer(cx, args);
    if (!layer) return true;
    FXBase::ResetStateEvent event;
    // The reset is sent for time 0, whatever the playback position is.
    event.SetTime(0.0);
    layer->SendEvent(event);
    return true;
}

} // namespace

// The number in each entry becomes the function's "length" in script and is not enforced: a call
// may pass fewer arguments, which is why the natives check for them. JS_FS_END must stay last, as
// it ends the table.
const JSFunctionSpec kDocumentMethods[] = {
    JS_FN("GetNumLayers", DocumentGetNumLayers, 0, JSPROP_ENUMERATE),
    JS_FN("GetLayer", DocumentGetLayer, 1, JSPROP_ENUMERATE),
    JS_FN("FindLayer", DocumentFindLayer, 1, JSPROP_ENUMERATE),
    JS_FN("GetExposedPropertyValue", DocumentGetExposedPropertyValue, 1, JSPROP_ENUMERATE),
    JS_FN("SetExposedPropertyValue", DocumentSetExposedPropertyValue, 2, JSPROP_ENUMERATE),
    JS_FN("FindResourceByName", DocumentFindResourceByName, 1, JSPROP_ENUMERATE),
    JS_FS_END,
};

const JSFunctionSpec kLayerMethods[] = {
    JS_FN("GetNode", LayerGetNode, 1, JSPROP_ENUMERATE),
    JS_FN("GetNumNodes", LayerGetNumNodes, 0, JSPROP_ENUMERATE),
    JS_FN("FindNode", LayerFindNode, 1, JSPROP_ENUMERATE),
    JS_FN("GetStartTime", LayerGetStartTime, 0, JSPROP_ENUMERATE),
    JS_FN("GetEndTime", LayerGetEndTime, 0, JSPROP_ENUMERATE),
    JS_FN("GetName", LayerGetName, 0, JSPROP_ENUMERATE),
    JS_FN("GetVisible", LayerGetVisible, 0, JSPROP_ENUMERATE),
    JS_FN("SetVisible", LayerSetVisible, 1, JSPROP_ENUMERATE),
    JS_FN("ResetState", LayerResetState, 0, JSPROP_ENUMERATE),
    JS_FS_END,
};

} // namespace Tessarine::V8
