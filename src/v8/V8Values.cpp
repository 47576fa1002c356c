/*
 * Carries text, numbers, exceptions and pointers between scripts and the engine. Failed
 * conversions clear the exception and show in the result, so callers must test that and not the
 * context. Text bound for scripts goes through one function that falls back to a lenient decoder,
 * and the slot helpers build on the same conversions to keep pointers and strings inside script
 * objects.
 */
#include "v8/V8Values.h"

#include "scenegraph/feeds/FeedText.h"

#include <js/CharacterEncoding.h>
#include <js/Conversions.h>
#include <js/Exception.h>
#include <js/Object.h>
#include <js/String.h>
#include <jsapi.h>

namespace Tessarine::V8 {

// The conversion may run the script's own toString and so trigger a collection, which is why the
// string is rooted. A symbol throws here and gives nothing.
std::optional<std::string> ToUtf8(JSContext* cx, JS::HandleValue value)
{
    JS::RootedString text(cx, JS::ToString(cx, value));
    if (!text) {
        JS_ClearPendingException(cx);
        return std::nullopt;
    }
    JS::UniqueChars bytes = JS_EncodeStringToUTF8(cx, text);
    if (!bytes) {
        JS_ClearPendingException(cx);
        return std::nullopt;
    }
    return std::string(bytes.get());
}

std::optional<std::string> ArgUtf8(JSContext* cx, const JS::CallArgs& args, unsigned index)
{
    if (index >= args.length()) return std::nullopt;
    return ToUtf8(cx, args[index]);
}

// Fractions are cut and large values wrap modulo 2^32: 3.7 gives 3, 4294967301 gives 5, and text
// that is no number gives 0.
std::optional<int32_t> ArgInt32(JSContext* cx, const JS::CallArgs& args, unsigned index)
{
    int32_t value = 0;
    if (index >= args.length()) return std::nullopt;
    if (!JS::ToInt32(cx, args[index], &value)) {
        JS_ClearPendingException(cx);
        return std::nullopt;
    }
    return value;
}

// An argument passed as undefined is not missing: it converts to NaN, which the caller receives as
// a value.
std::optional<double> ArgNumber(JSContext* cx, const JS::CallArgs& args, unsigned index)
{
    double value = 0.0;
    if (index >= args.length()) return std::nullopt;
    if (!JS::ToNumber(cx, args[index], &value)) {
        JS_ClearPendingException(cx);
        return std::nullopt;
    }
    return value;
}

// The returned string is not rooted, so the caller must root or store it before anything that can
// collect garbage.
JSString* NewUtf8String(JSContext* cx, const std::string& text)
{
    if (JSString* result = JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(text.data(), text.size()))) return result;
    // Not valid UTF-8: decoded leniently instead.
    JS_ClearPendingException(cx);
    const std::u16string wide = Scenegraph::FeedText::DecodeUtf8(text);
    JSString* result = JS_NewUCStringCopyN(cx, wide.data(), wide.size());
    if (!result) JS_ClearPendingException(cx);
    return result;
}

std::string EncodeUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600, and the second half is then skipped.
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // The lead byte takes the top bits and each following byte six more: U+00E9 becomes C3
            // A9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void ReturnUtf8(JSContext* cx, const JS::CallArgs& args, const std::string& text)
{
    JSString* string = NewUtf8String(cx, text);
    if (string)
        args.rval().setString(string);
    else
        args.rval().setUndefined();
}

std::optional<ScriptException> TakeException(JSContext* cx)
{
    if (!JS_IsExceptionPending(cx)) return std::nullopt;
    JS::RootedValue exception(cx);
    const bool got = JS_GetPendingException(cx, &exception);
    // Cleared before the text is made, because that conversion may run script code and must not
    // start with an exception pending.
    JS_ClearPendingException(cx);
    if (!got) return std::nullopt;
    std::optional<std::string> text = ToUtf8(cx, exception);
    if (!text) return std::nullopt;
    ScriptException taken{std::move(*text), 0};
    if (exception.isObject()) {
        JS::RootedObject object(cx, &exception.toObject());
        // Only Error objects have a report. After throw "x", or a thrown plain object, the line
        // stays 0.
        if (JSErrorReport* report = JS_ErrorFromException(cx, object)) taken.line = report->lineno;
    }
    return taken;
}


// Compares the exact class, so an object that merely inherits from one of these kinds does not
// pass. Callers rely on this before reading slots, whose meaning depends on the class.
JSObject* HolderOf(const JS::CallArgs& args, const JSClass* objectClass)
{
    if (!args.thisv().isObject()) return nullptr;
    JSObject* holder = &args.thisv().toObject();
    return JS::GetClass(holder) == objectClass ? holder : nullptr;
}

void* SlotPointer(JSObject* object, uint32_t slot)
{
    const JS::Value& value = JS::GetReservedSlot(object, slot);
    // The engine stores private pointers in the form of doubles, so this test tells a pointer from
    // an undefined slot. A slot read here must therefore never hold an ordinary number.
    return value.isDouble() ? value.toPrivate() : nullptr;
}

// The collector neither follows nor frees the pointer; lifetime is the caller's concern. Null is
// stored as undefined, which SlotPointer reads back as null.
void SetSlotPointer(JSObject* object, uint32_t slot, const void* pointer)
{
    if (pointer)
        JS_SetReservedSlot(object, slot, JS::PrivateValue(const_cast<void*>(pointer)));
    else
        JS_SetReservedSlot(object, slot, JS::UndefinedValue());
}

std::string SlotText(JSContext* cx, JSObject* object, uint32_t slot)
{
    const JS::Value& value = JS::GetReservedSlot(object, slot);
    if (!value.isString()) return std::string();
    JS::RootedString text(cx, value.toString());
    JS::UniqueChars bytes = JS_EncodeStringToUTF8(cx, text);
    if (!bytes) {
        JS_ClearPendingException(cx);
        return std::string();
    }
    return std::string(bytes.get());
}

// On failure the slot keeps its former value. A stored string is kept alive by the object.
bool SetSlotText(JSContext* cx, JS::HandleObject object, uint32_t slot, const std::string& text)
{
    JSString* string = NewUtf8String(cx, text);
    if (!string) return false;
    JS_SetReservedSlot(object, slot, JS::StringValue(string));
    return true;
}

} // namespace Tessarine::V8
