// The UpdateContext object: the times of the current update and the
// calling node and its layer.
#include "fxbase/application/Document.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/Node.h"
#include "fxbase/application/Scene.h"
#include "fxbase/application/UpdateContext.h"
#include "v8/V8Objects.h"
#include "v8/V8Values.h"

#include <js/PropertySpec.h>
#include <jsapi.h>

namespace Tessarine::V8 {

namespace {

// Slot 0 of an UpdateContext object holds the record, slot 1 the layer and slot 2 the node. Null
// covers both a foreign holder and an object made without a record, so the accessors treat the two
// alike.
FXBase::UpdateContext* HolderRecord(const JS::CallArgs& args)
{
    JSObject* holder = HolderOf(args, &kUpdateContextClass);
    return holder ? static_cast<FXBase::UpdateContext*>(SlotPointer(holder, 0)) : nullptr;
}

// Reads the record itself, not a copy taken when the object was made, so a time set earlier in the
// same call is seen at once.
bool GetLocalTime(JSContext*, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    FXBase::UpdateContext* record = HolderRecord(args);
    args.rval().setDouble(record ? record->m_localTime : 0.0);
    return true;
}

bool SetLocalTime(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    FXBase::UpdateContext* record = HolderRecord(args);
    // The value is converted even without a record, so a script's valueOf still runs. If the
    // conversion throws, the old time stays.
    if (const std::optional<double> value = ArgNumber(cx, args, 0); record && value) record->m_localTime = *value;
    return true;
}

bool GetGlobalTime(JSContext*, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    FXBase::UpdateContext* record = HolderRecord(args);
    args.rval().setDouble(record ? record->m_globalTime : 0.0);
    return true;
}

// Moves the record's document time and tells scene 0 (a reset too when the
// time is 0); the player's clock stays where it is.
bool SetGlobalTime(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    FXBase::UpdateContext* record = HolderRecord(args);
    const std::optional<double> value = ArgNumber(cx, args, 0);
    if (!record || !value) return true;
    // Written before the scene is looked for, so the record moves even when there is no document
    // or scene to tell.
    record->m_globalTime = *value;
    FXBase::Document* document = FXBase::Document::GetCurrentDocument();
    FXBase::Scene* scene = document && document->GetNumScenes() > 0 ? document->GetScene(0) : nullptr;
    if (!scene) return true;
    FXBase::TimeEvent timeEvent;
    timeEvent.SetTime(*value);
    timeEvent.SetSender(true);
    scene->SendEvent(timeEvent);
    // The time event goes out first, then the reset. Anything under the threshold counts as the
    // start: 0.00005 and negative times reset, 0.0001 itself does not.
    if (*value < 0.0001) {
        FXBase::ResetStateEvent resetEvent;
        resetEvent.SetTime(*value);
        resetEvent.SetSender(true);
        scene->SendEvent(resetEvent);
    }
    return true;
}

bool GetTimeDelta(JSContext*, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    FXBase::UpdateContext* record = HolderRecord(args);
    args.rval().setDouble(record ? record->m_step : 0.0);
    return true;
}

// Changes only the record's step; unlike setting GlobalTime, it sends no event.
bool SetTimeDelta(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    FXBase::UpdateContext* record = HolderRecord(args);
    if (const std::optional<double> value = ArgNumber(cx, args, 0); record && value) record->m_step = *value;
    return true;
}

// Makes a new object at each read, so two reads of Node never compare equal with ===. The object
// carries the identities of the node and its layer, not the pointers held in the slots.
bool GetNode(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    JSObject* holder = HolderOf(args, &kUpdateContextClass);
    auto* node = holder ? static_cast<FXBase::Node*>(SlotPointer(holder, 2)) : nullptr;
    if (!node) return true;
    // The node's present layer comes first, and the one stored with this object is the fallback.
    // With neither, the layer identity is empty.
    FXBase::Layer* layer = node->GetLayer() ? node->GetLayer() : static_cast<FXBase::Layer*>(SlotPointer(holder, 1));
    JSObject* object = NewNodeObject(cx, ObjectKind::Node, node->GetGuid(), layer ? layer->GetGuid() : std::string());
    if (object) args.rval().setObject(*object);
    return true;
}

// Gives the layer stored when this object was made, without asking the node for its present one.
// The result is undefined when none was stored or the object cannot be made.
bool GetLayer(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    JSObject* holder = HolderOf(args, &kUpdateContextClass);
    auto* layer = holder ? static_cast<FXBase::Layer*>(SlotPointer(holder, 1)) : nullptr;
    JSObject* object = layer ? NewLayerObject(cx, layer->GetGuid()) : nullptr;
    if (object) args.rval().setObject(*object);
    return true;
}

} // namespace

// Node and Layer have no setter: assigning to them is ignored in sloppy code and throws a
// TypeError in strict code.
const JSPropertySpec kUpdateContextAccessors[] = {
    JS_PSGS("LocalTime", GetLocalTime, SetLocalTime, JSPROP_ENUMERATE),
    JS_PSGS("GlobalTime", GetGlobalTime, SetGlobalTime, JSPROP_ENUMERATE),
    JS_PSGS("TimeDelta", GetTimeDelta, SetTimeDelta, JSPROP_ENUMERATE),
    JS_PSG("Node", GetNode, JSPROP_ENUMERATE),
    JS_PSG("Layer", GetLayer, JSPROP_ENUMERATE),
    JS_PS_END,
};

} // namespace Tessarine::V8
