// The Socket object of scripts: bytes and little-endian 32-bit integers
// received on a shared UDP port.
#include "v8/ScriptSocket.h"
#include "v8/V8Objects.h"
#include "v8/V8Values.h"

#include <js/Array.h>
#include <js/PropertyAndElement.h>
#include <js/PropertySpec.h>
#include <jsapi.h>

#include <cstring>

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

// Receives up to count bytes, then hands up to count of the held bytes to
// the array (as numbers 0 to 255) and removes them from the buffer.
bool ReceiveBytes(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setInt32(0);
    ScriptSocket* socket = HolderSocket(args);
    int32_t count = 0;
    JS::RootedObject array(cx);
    if (!socket || !CountAndArray(cx, args, count, &array)) return true;
    if (count < 1 || count > ScriptSocket::kMaxReceiveCount) return true;
    socket->Receive(count);
    const uint32_t delivered = std::min(socket->GetLength(), uint32_t(count));
    for (uint32_t i = 0; i < delivered; ++i)
        if (!JS_SetElement(cx, array, i, int32_t(socket->GetBytes()[i]))) {
            JS_ClearPendingException(cx);
            return true;
        }
    socket->Consume(delivered);
    args.rval().setInt32(int32_t(delivered));
    return true;
}

bool ReceiveInt32Array(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setInt32(0);
    ScriptSocket* socket = HolderSocket(args);
    int32_t count = 0;
    JS::RootedObject array(cx);
    if (!socket || !CountAndArray(cx, args, count, &array)) return true;
    if (count < 1 || count > ScriptSocket::kMaxReceiveCount / 4) return true;
    socket->Receive(count * 4);
    const uint32_t integers = socket->GetLength() / 4;
    if (integers == 0) return true;
    for (uint32_t i = 0; i < integers; ++i) {
        const uint8_t* b = socket->GetBytes() + i * 4;
        const int32_t value = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
        if (!JS_SetElement(cx, array, i, value)) {
            JS_ClearPendingException(cx);
            return true;
        }
    }
    socket->Consume(integers * 4);
    args.rval().setInt32(int32_t(integers));
    return true;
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
