#pragma once
// Conversions between script values and the engine's own types, shared by
// the bindings. None of them leaves an exception pending: a conversion
// that throws (an object whose toString throws) is cleared and reported by
// the result.

#include <js/CallArgs.h>
#include <js/RootingAPI.h>
#include <js/TypeDecls.h>

#include <cstdint>
#include <optional>
#include <string>

namespace Tessarine::V8 {

// The engine's string conversion of any value, as UTF-8; nothing when it threw.
std::optional<std::string> ToUtf8(JSContext* cx, JS::HandleValue value);
// The argument at the index converted as ToUtf8; nothing when it is missing.
std::optional<std::string> ArgUtf8(JSContext* cx, const JS::CallArgs& args, unsigned index);
// The to-int32 and to-number conversions of an argument; nothing when it is
// missing or the conversion threw.
std::optional<int32_t> ArgInt32(JSContext* cx, const JS::CallArgs& args, unsigned index);
std::optional<double> ArgNumber(JSContext* cx, const JS::CallArgs& args, unsigned index);
// A string value from UTF-8 text (text that is not valid UTF-8 is decoded
// leniently); null on failure.
JSString* NewUtf8String(JSContext* cx, const std::string& text);
// UTF-16 text as UTF-8 (an unpaired surrogate becomes U+FFFD).
std::string EncodeUtf8(const std::u16string& text);
// Sets the result to a string made from the text (undefined on failure).
void ReturnUtf8(JSContext* cx, const JS::CallArgs& args, const std::string& text);

// The pending exception's text ("ReferenceError: y is not defined") and the
// script line it was thrown at (0 when the exception carries none), cleared;
// nothing when none is pending or its text cannot be made.
struct ScriptException {
    std::string text;
    unsigned line = 0;
};
std::optional<ScriptException> TakeException(JSContext* cx);

// The holder (this) of a method when it is an object of the class, else
// null: a method called on an object of another kind does nothing.
JSObject* HolderOf(const JS::CallArgs& args, const JSClass* objectClass);
// A reserved slot holding a pointer (null when it holds none).
void* SlotPointer(JSObject* object, uint32_t slot);
void SetSlotPointer(JSObject* object, uint32_t slot, const void* pointer);
// A reserved slot holding text (empty when it holds none).
std::string SlotText(JSContext* cx, JSObject* object, uint32_t slot);
bool SetSlotText(JSContext* cx, JS::HandleObject object, uint32_t slot, const std::string& text);

} // namespace Tessarine::V8
