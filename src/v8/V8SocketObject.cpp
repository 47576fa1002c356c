// The Socket object of scripts: bytes and little-endian 32-bit integers
// received on a shared UDP port.
#include "v8/ScriptSocket.h"
#include "v8/V8Objects.h"
#include "v8/V8Values.h"

#include <js/Array.h>
#include <js/PropertyAndElement.h>
#include <js/PropertySpec.h>
#include <jsapi.h>

#include <algorithm>
#include <algorithm>

namespace Tessarine::V8 {

void FinalizeSocketObject(JS::GCContext*, JSObject* object)
{
    delete static_cast<ScriptSocket*>(SlotPointer(object, 0));
}

JSObject* NewSocketObject(JSContext* cx, ScriptSocket* socket)
{
    JSObject* object = NewScriptObject(cx, ObjectKind::Socket);
    if (!object) {
        delete socket;
        return nullptr;
    }
    SetSlotPointer(object, 0, socket);
    return object;
}

namespace {

ScriptSocket* HolderSocket(const JS::CallArgs& args)
{
    JSObject* holder = HolderOf(args, &kSocketClass);
    return holder ? static_cast<ScriptSocket*>(SlotPointer(holder, 0)) : nullptr;
}

// The count and array arguments: at least two, an int32 count and an array.
bool CountAndArray(JSContext* cx, const JS::CallArgs& args, int32_t& count, JS::MutableHandleObject array)
{
    if (args.length() < 2 || !args[0].isInt32() || !args[1].isObject()) return false;
    bool isArray = false;
    if (!JS::IsArrayObject(cx, args[1], &isArray)) {
        JS_ClearPendingException(cx);
        return false;
    }
    if (!isArray) return false;
    count = args[0].toInt32();
    array.set(&args[1].toObject());
    return true;
}

bool IsConnected(JSContext*, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    ScriptSocket* socket = HolderSocket(args);
    args.rval().setBoolean(socket && socket->IsConnected());
    return true;
}

// The value of one unit of the held bytes: a byte (0 to 255) or a 32-bit
// little-endian signed integer.
int32_t UnitAt(const uint8_t* bytes, uint32_t unitBytes)
{
    if (unitBytes == 1) return bytes[0];
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

// Receives up to count units, then hands the array as many whole units of
// the held bytes as there are (count at most) and removes them from the
// buffer; the rest of a unit waits for the next call. The units delivered.
bool ReceiveUnits(JSContext* cx, unsigned argc, JS::Value* vp, uint32_t unitBytes)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setInt32(0);
    ScriptSocket* socket = HolderSocket(args);
    int32_t count = 0;
    JS::RootedObject array(cx);
    if (!socket || !CountAndArray(cx, args, count, &array)) return true;
    if (count < 1 || count > ScriptSocket::kMaxReceiveCount / int32_t(unitBytes)) return true;
    socket->Receive(count * int32_t(unitBytes));
    const uint32_t units = std::min(socket->GetLength() / unitBytes, uint32_t(count));
    for (uint32_t i = 0; i < units; ++i)
        if (!JS_SetElement(cx, array, i, UnitAt(socket->GetBytes() + i * unitBytes, unitBytes))) {
            JS_ClearPendingException(cx);
            return true;
        }
    socket->Consume(units * unitBytes);
    args.rval().setInt32(int32_t(units));
    return true;
}

bool ReceiveBytes(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return ReceiveUnits(cx, argc, vp, 1);
}

bool ReceiveInt32Array(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return ReceiveUnits(cx, argc, vp, 4);
}

// Sending is not offered: the arguments are checked and nothing is sent.
bool SendBytes(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setInt32(0);
    int32_t count = 0;
    JS::RootedObject array(cx);
    if (HolderSocket(args)) CountAndArray(cx, args, count, &array);
    return true;
}

// The port stays open for the other sockets that share it.
bool Disconnect(JSContext*, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    return true;
}

} // namespace

const JSFunctionSpec kSocketMethods[] = {
    JS_FN("Disconnect", Disconnect, 0, JSPROP_ENUMERATE),
    JS_FN("ReceiveBytes", ReceiveBytes, 2, JSPROP_ENUMERATE),
    JS_FN("SendBytes", SendBytes, 2, JSPROP_ENUMERATE),
    JS_FN("IsConnected", IsConnected, 0, JSPROP_ENUMERATE),
    JS_FN("ReceiveInt32Array", ReceiveInt32Array, 2, JSPROP_ENUMERATE),
    JS_FS_END,
};

} // namespace Tessarine::V8
