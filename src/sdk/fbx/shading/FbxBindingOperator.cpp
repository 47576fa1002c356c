/*
 * Evaluates small shading expressions: an operator looks up a function by its FunctionName
 * property, and that function pulls its named inputs back through the operator. EvaluateEntry
 * reads an input from a property of the shaded object, from a constant of the implementation, or
 * from another operator, which makes evaluation recursive and is why a per-thread depth limit
 * exists. Results are allocated values tagged with a type code and pass to the caller, who
 * releases them with FreeValue. ReverseEvaluate goes from a result back to an input and can write
 * it into the bound property. RegisterFunctions has to run before the built-in names resolve.
 */
#include "sdk/fbx/shading/FbxBindingOperator.h"

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxTreeMap.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/core/FbxSymbol.h"
#include "sdk/fbx/scene/FbxAnimEvaluator.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxImplementation.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxBindingOperator, BindingOperator);

namespace {

// Kind texts compared with the source end of an entry. They have to stay equal to the kKindName
// constants of the entry accessor classes, or entries stamped by those accessors would match no
// branch in EvaluateEntry.
constexpr const char* kBindPropertyEntry = "FbxPropertyEntry";
constexpr const char* kBindConstantEntry = "FbxConstantEntry";
constexpr const char* kBindOperatorEntry = "FbxOperatorEntry";

// Orders function names by their bytes, so lookups are case-sensitive: "AddOp" and "addop" are
// different keys.
struct BindNameLess {
    bool operator()(const FbxText& a, const FbxText& b) const { return std::strcmp(a.GetChars(), b.GetChars()) < 0; }
};
using BindRegistryMap = FbxTreeMap<FbxText, const FbxBindingOperatorFunctionCreator*, BindNameLess>;

// The map is built on the first call, so registration works even from another file's static
// initialization, whatever order the files are initialized in.
BindRegistryMap& BindRegistry()
{
    static BindRegistryMap registry;
    return registry;
}

// How deep operator evaluations are nested on this thread.
thread_local int tBindEvaluationDepth = 0;

// Counts one nested evaluation for as long as it lives. Operators can feed each other, even in a
// circle, and this limit turns such a circle into a failed evaluation instead of a stack overflow.
class BindDepthGuard {
public:
    // The count goes up even when the limit is passed, and the destructor takes it down in both
    // cases, so it stays balanced. With a limit of N, the Nth nested guard is allowed and the next
    // one is refused.
    BindDepthGuard() : mAllowed(++tBindEvaluationDepth <= FbxBindingOperator::kMaxEvaluationDepth) {}
    ~BindDepthGuard() { --tBindEvaluationDepth; }
    BindDepthGuard(const BindDepthGuard&) = delete;
    BindDepthGuard& operator=(const BindDepthGuard&) = delete;
    bool Allowed() const { return mAllowed; }

private:
    bool mAllowed;
};

// A property counts as a reference by its basic type code or by the data type name "Reference";
// either is enough. The name may be null and is checked before the comparison.
bool BindIsReferenceType(const FbxObjectProperty& property)
{
    FbxValueType dataType;
    property.GetDataType(dataType);
    const char* name = dataType.GetName();
    return property.GetBasicType() == kFbxReferenceType || (name != nullptr && std::strcmp(name, "Reference") == 0);
}

// A usable input property: valid and not a reference.
bool BindUsableProperty(const FbxObjectProperty& property)
{
    return property.IsValid() && !BindIsReferenceType(property);
}

// A new value of the property's basic type holding its value.
bool BindReadProperty(const FbxObjectProperty& property, int32_t* outType, void** outValue)
{
    // The outputs are set only on success. The value then belongs to the caller, who has to
    // release it with the same type code.
    if (!BindUsableProperty(property)) return false;
    const int32_t type = property.GetBasicType();
    void* value = NewValue(type);
    if (value == nullptr) return false;
    // The value is still owned here when the read fails, so it is freed before answering false.
    if (!property.GetValue(value, type)) {
        DeleteValue(type, value);
        return false;
    }
    *outType = type;
    *outValue = value;
    return true;
}

// A new value of the type holding a copy of the source.
template <typename T>
bool BindMakeValue(int32_t type, const T& source, int32_t* outType, void** outValue)
{
    // T has to be the type that NewValue creates for this code, because the block is assigned
    // through a T pointer. On failure neither output is touched.
    void* value = NewValue(type);
    if (value == nullptr) return false;
    *static_cast<T*>(value) = source;
    *outType = type;
    *outValue = value;
    return true;
}

// Packs three doubles into a new double3 value, which the caller owns.
bool BindMakeDouble3(const double source[3], int32_t* outType, void** outValue)
{
    void* value = NewValue(kFbxDouble3Type);
    if (value == nullptr) return false;
    std::memcpy(value, source, 3 * sizeof(double));
    *outType = kFbxDouble3Type;
    *outValue = value;
    return true;
}

// The type's storage has to hold at least count doubles, since the copy does not check it. The
// callers pair 16 with the 4x4 matrix type and 4 with the double4 type.
bool BindMakeDoubles(int32_t type, const double* source, int count, int32_t* outType, void** outValue)
{
    void* value = NewValue(type);
    if (value == nullptr) return false;
    std::memcpy(value, source, static_cast<size_t>(count) * sizeof(double));
    *outType = type;
    *outValue = value;
    return true;
}

// ---- conversions of an evaluated value into a typed variable ----

bool BindToInt(int32_t type, const void* value, int32_t& out)
{
    switch (type) {
    case kFbxInt8Type:
        out = *static_cast<const int8_t*>(value);
        return true;
    case kFbxUInt8Type:
        out = *static_cast<const uint8_t*>(value);
        return true;
    case kFbxBoolType:
        out = *static_cast<const bool*>(value) ? 1 : 0;
        return true;
    case kFbxInt16Type:
        out = *static_cast<const int16_t*>(value);
        return true;
    case kFbxUInt16Type:
        out = *static_cast<const uint16_t*>(value);
        return true;
    case kFbxUInt32Type:
        // Values above the signed range wrap: 4294967295 becomes -1.
        out = static_cast<int32_t>(*static_cast<const uint32_t*>(value));
        return true;
    case kFbxInt64Type:
        // Keeps the low 32 bits, so 4294967297 (2^32 + 1) becomes 1. Callers that need the whole
        // value, like BindToBool, have to handle 64-bit types before coming here.
        out = static_cast<int32_t>(static_cast<uint32_t>(*static_cast<const int64_t*>(value)));
        return true;
    case kFbxUInt64Type:
        out = static_cast<int32_t>(static_cast<uint32_t>(*static_cast<const uint64_t*>(value)));
        return true;
    case kFbxInt32Type:
    case kFbxEnumType:
    case kFbxStringListType:
        out = *static_cast<const int32_t*>(value);
        return true;
    case kFbxFloatType:
        // Out-of-range floating values are clamped by the saturating cast; a plain cast would be
        // undefined behaviour for them.
        out = FbxSaturateCast<int32_t>(*static_cast<const float*>(value));
        return true;
    case kFbxDoubleType:
        out = FbxSaturateCast<int32_t>(*static_cast<const double*>(value));
        return true;
    case kFbxTextType:
        return FbxValueConvert(&out, kFbxInt32Type, value, kFbxTextType);
    default:
        return false;
    }
}

// Accepts a different set of types than BindToInt: half floats and distances are taken, while
// 64-bit integers and text are refused.
bool BindToFloat(int32_t type, const void* value, float& out)
{
    switch (type) {
    case kFbxInt8Type:
        out = *static_cast<const int8_t*>(value);
        return true;
    case kFbxUInt8Type:
        out = *static_cast<const uint8_t*>(value);
        return true;
    case kFbxBoolType:
        out = *static_cast<const bool*>(value) ? 1.0f : 0.0f;
        return true;
    case kFbxInt16Type:
        out = *static_cast<const int16_t*>(value);
        return true;
    case kFbxUInt16Type:
        out = *static_cast<const uint16_t*>(value);
        return true;
    case kFbxUInt32Type:
        out = static_cast<float>(static_cast<double>(*static_cast<const uint32_t*>(value)));
        return true;
    case kFbxHalfFloatType:
        out = static_cast<const FbxHalfFloat*>(value)->ToFloat();
        return true;
    case kFbxInt32Type:
    case kFbxEnumType:
    case kFbxStringListType:
        out = static_cast<float>(*static_cast<const int32_t*>(value));
        return true;
    case kFbxFloatType:
        out = *static_cast<const float*>(value);
        return true;
    case kFbxDoubleType:
        out = static_cast<float>(*static_cast<const double*>(value));
        return true;
    case kFbxDistanceType:
        // Takes the distance's number as stored, without converting its unit. A function that
        // depends on the unit has to use EvaluateEntryAsDistance, as MultiplyDistOp does.
        out = static_cast<const FbxLengthValue*>(value)->Value();
        return true;
    default:
        return false;
    }
}

// A scalar is spread over all three components, so 0.5 becomes (0.5, 0.5, 0.5) and one number can
// drive a vector input. Vectors give their first three components. Text, distances, matrices and
// other types are refused.
bool BindToDouble3(int32_t type, const void* value, double out[3])
{
    double scalar = 0.0;
    switch (type) {
    case kFbxInt8Type:
        scalar = *static_cast<const int8_t*>(value);
        break;
    case kFbxUInt8Type:
        scalar = *static_cast<const uint8_t*>(value);
        break;
    case kFbxInt16Type:
        scalar = *static_cast<const int16_t*>(value);
        break;
    case kFbxUInt16Type:
        scalar = *static_cast<const uint16_t*>(value);
        break;
    case kFbxUInt32Type:
        scalar = *static_cast<const uint32_t*>(value);
        break;
    case kFbxInt64Type:
        scalar = static_cast<double>(*static_cast<const int64_t*>(value));
        break;
    case kFbxUInt64Type:
        scalar = static_cast<double>(*static_cast<const uint64_t*>(value));
        break;
    case kFbxHalfFloatType:
        scalar = static_cast<const FbxHalfFloat*>(value)->ToFloat();
        break;
    case kFbxBoolType:
        scalar = *static_cast<const bool*>(value) ? 1.0 : 0.0;
        break;
    case kFbxInt32Type:
    case kFbxEnumType:
    case kFbxStringListType:
        scalar = *static_cast<const int32_t*>(value);
        break;
    case kFbxFloatType:
        scalar = *static_cast<const float*>(value);
        break;
    case kFbxDoubleType:
        scalar = *static_cast<const double*>(value);
        break;
    case kFbxDouble3Type:
    case kFbxDouble4Type:
        // The same copy serves both vector types; the fourth component of a double4 is dropped.
        std::memcpy(out, value, 3 * sizeof(double));
        return true;
    default:
        return false;
    }
    out[0] = out[1] = out[2] = scalar;
    return true;
}

bool BindToText(int32_t type, const void* value, FbxText& out)
{
    switch (type) {
    case kFbxTextType:
        out = *static_cast<const FbxText*>(value);
        return true;
    case kFbxBlobType:
        // Binary data has no text form here, so a fixed placeholder stands in for its contents.
        out = "<blob>";
        return true;
    case kFbxReferenceType:
    case kFbxUndefinedType:
        return false;
    default: {
        // Codes outside the span from the string list type to the date-time type are refused
        // before the converter sees them. The check relies on the numeric order of the type codes,
        // so a code added outside that span needs its own case.
        if (type < kFbxStringListType || type > kFbxDateTimeType) return false;
        // Converting into a local keeps out unchanged when the converter fails partway.
        FbxText text;
        if (!FbxValueConvert(&text, kFbxTextType, value, type)) return false;
        out = text;
        return true;
    }
    }
}

bool BindToBool(int32_t type, const void* value, bool& out)
{
    switch (type) {
    case kFbxBoolType:
        out = *static_cast<const bool*>(value);
        return true;
    case kFbxFloatType:
        out = *static_cast<const float*>(value) != 0.0f;
        return true;
    case kFbxDoubleType:
        out = *static_cast<const double*>(value) != 0.0;
        return true;
    case kFbxTextType:
        return FbxValueConvert(&out, kFbxBoolType, value, kFbxTextType);
    default: {
        int32_t integer = 0;
        // Non-zero test on the integer codes; 64-bit values are tested whole.
        if (type == kFbxInt64Type || type == kFbxUInt64Type) {
            // 4294967296 (2^32) has only zeros in its low 32 bits, so BindToInt would make it 0
            // and the answer false. Reading a signed 64-bit value as unsigned does not affect a
            // test against zero.
            out = *static_cast<const uint64_t*>(value) != 0;
            return true;
        }
        if (type == kFbxHalfFloatType || type == kFbxDistanceType) return false;
        if (!BindToInt(type, value, integer)) return false;
        out = integer != 0;
        return true;
    }
    }
}

// Evaluates an input and converts it; the caller's variable changes only when both steps succeed.
template <typename T, typename Convert>
bool BindEvaluateAs(const FbxBindingOperator* op, const FbxObject* object, const char* name, T& out, Convert convert)
{
    // The answer is that of the evaluation step alone. When the input yields a value the converter
    // refuses, the answer is still true and the caller's variable keeps what it held, so functions
    // set meaningful defaults before the call, such as the scale of 1 in BindTRSToMatrix.
    int32_t type = kFbxUndefinedType;
    void* value = nullptr;
    const bool ok = op->EvaluateEntry(object, name, &type, &value);
    // The value is tested rather than ok, because a failed evaluation can still leave one behind:
    // ConditionalOperator does so when its predicate fails but its branch succeeds. Freeing it
    // here covers both outcomes.
    if (value != nullptr) {
        // The converter works on a copy that starts from the caller's value, so a refused
        // conversion cannot leave a half-written result.
        T converted = out;
        if (convert(type, value, converted)) out = converted;
        FbxBindingOperator::FreeValue(type, value);
    }
    return ok;
}

// Writes a value into the property an input is bound to (check-equal write).
bool BindWriteBack(const FbxBindingOperator* op, const FbxObject* target, const char* name, const void* value,
                   int32_t type)
{
    FbxObjectProperty property;
    // Inputs bound to a constant or to another operator have no property on the target, so nothing
    // is written and the answer is false. Once the property is found the answer is true, whatever
    // SetValue reports.
    if (!op->GetEntryProperty(target, name, property)) return false;
    property.SetValue(value, type, true);
    return true;
}

// ---- the functions ----

class BindAssignOp : public FbxBindingOperatorFunction {
public:
    bool Evaluate(const FbxBindingOperator* op, const FbxObject* object, int32_t* outType,
                  void** outValue) const override
    {
        return op->EvaluateEntry(object, "X", outType, outValue);
    }
    bool ReverseEvaluate(const FbxBindingOperator*, const FbxObject*, const void*, void**, int32_t*, bool,
                         int32_t) const override
    {
        return false;
    }
};

// Chooses between two inputs by a boolean one. Only the chosen branch is evaluated, so the result
// has that branch's type and the other branch may be unbound.
class BindConditionalOp : public FbxBindingOperatorFunction {
public:
    bool Evaluate(const FbxBindingOperator* op, const FbxObject* object, int32_t* outType,
                  void** outValue) const override
    {
        bool predicate = false;
        const bool predicateOk = op->EvaluateEntryAsBool(object, "predicate", predicate);
        // A predicate that cannot be evaluated selects "ifFalse", yet the whole result is still
        // false. A value may therefore be present next to a false answer, and the caller has to
        // free it.
        const bool branchOk =
                op->EvaluateEntry(object, predicateOk && predicate ? "ifTrue" : "ifFalse", outType, outValue);
        return predicateOk && branchOk;
    }
    bool ReverseEvaluate(const FbxBindingOperator* op, const FbxObject* target, const void* in, void** out,
                         int32_t* outType, bool writeBack, int32_t) const override
    {
        // The incoming value has to be an int32, since it is read as one. It is handed back as the
        // predicate, and a failed write into the bound property does not change the answer.
        const int32_t value = *static_cast<const int32_t*>(in);
        if (!BindMakeValue(kFbxInt32Type, value, outType, out)) return false;
        if (writeBack) BindWriteBack(op, target, "predicate", &value, kFbxInt32Type);
        return true;
    }
};

// Selects one of the inputs "case_0", "case_1" and so on by the integer input "switch", falling
// back to "default". With "switch" at 2 the value comes from "case_2"; if that input is missing or
// fails, "default" decides.
class BindSwitchOp : public FbxBindingOperatorFunction {
public:
    static FbxText CaseName(int32_t k)
    {
        // The longest name, "case_-2147483648", takes 17 bytes with its terminator, so 32 are
        // enough.
        char name[32];
        std::snprintf(name, sizeof(name), "case_%d", static_cast<int>(k));
        return FbxText(name);
    }
    bool Evaluate(const FbxBindingOperator* op, const FbxObject* object, int32_t* outType,
                  void** outValue) const override
    {
        int32_t k = 0;
        if (!op->EvaluateEntryAsInt(object, "switch", k)) return false;
        // This path reads *outValue after a failed case, so callers have to set it to null before
        // evaluating, as BindEvaluateAs and the reverse search below do.
        if (op->EvaluateEntry(object, CaseName(k).GetChars(), outType, outValue)) return true;
        // A failed case may still have produced a value: it is not the answer.
        if (*outValue != nullptr) {
            // Released before "default" is evaluated, because that call would overwrite the
            // pointer and leak the block.
            FbxBindingOperator::FreeValue(*outType, *outValue);
            *outValue = nullptr;
        }
        return op->EvaluateEntry(object, "default", outType, outValue);
    }
    bool ReverseEvaluate(const FbxBindingOperator* op, const FbxObject* target, const void* in, void** out,
                         int32_t* outType, bool writeBack, int32_t) const override
    {
        FbxObjectProperty firstCase;
        // The data type of the property behind "case_0" tells how to read the incoming value:
        // three doubles for "Vector", one float for "Float". The input therefore has to be bound
        // to a property, or the reverse fails.
        if (!op->GetEntryProperty(target, "case_0", firstCase)) return false;
        // Zero is also the answer when no later case matches or when the type is neither of the
        // two, which makes "case_0" the fallback; it is never compared itself.
        int32_t result = 0;
        FbxValueType dataType;
        firstCase.GetDataType(dataType);
        const char* typeName = dataType.GetName() != nullptr ? dataType.GetName() : "";
        const bool vector = std::strcmp(typeName, "Vector") == 0;
        const bool scalar = std::strcmp(typeName, "Float") == 0;
        const int32_t wanted = vector ? kFbxDouble3Type : kFbxFloatType;
        // The entry count is an upper bound for the case numbers when they run without gaps, since
        // "switch" and "default" are counted too. With "switch", "default" and three cases the
        // loop tries 1 to 4; 3 and 4 have no entry and fail harmlessly.
        for (size_t i = 1; (vector || scalar) && i < op->EntryCount(); ++i) {
            int32_t type = kFbxUndefinedType;
            void* value = nullptr;
            const bool ok = op->EvaluateEntry(target, CaseName(static_cast<int32_t>(i)).GetChars(), &type, &value);
            bool match = false;
            if (ok && value != nullptr && type == wanted) {
                if (vector) {
                    const auto* a = static_cast<const double*>(value);
                    const auto* b = static_cast<const double*>(in);
                    // The comparison is exact, without a tolerance, so a value that went through
                    // rounding may match no case.
                    match = a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
                } else {
                    match = *static_cast<const float*>(value) == *static_cast<const float*>(in);
                }
            }
            // Each candidate is freed before the loop can break, whether it matched or not.
            if (value != nullptr) FbxBindingOperator::FreeValue(type, value);
            if (match) {
                result = static_cast<int32_t>(i);
                break;
            }
        }
        if (!BindMakeValue(kFbxInt32Type, result, outType, out)) return false;
        if (writeBack) BindWriteBack(op, target, "switch", &result, kFbxInt32Type);
        return true;
    }
};

class BindTRSToMatrix : public FbxBindingOperatorFunction {
public:
    bool Evaluate(const FbxBindingOperator* op, const FbxObject* object, int32_t* outType,
                  void** outValue) const override
    {
        // Starting from no translation, no rotation and unit scale means that an input whose type
        // cannot be converted contributes nothing to the matrix. A missing input still fails the
        // whole function.
        double t[3] = {0, 0, 0};
        double r[3] = {0, 0, 0};
        double s[3] = {1, 1, 1};
        if (!op->EvaluateEntryAsDouble3(object, "T", t) || !op->EvaluateEntryAsDouble3(object, "R", r)
            || !op->EvaluateEntryAsDouble3(object, "S", s)) {
            return false;
        }
        const FbxAffineMatrix matrix(FbxVec4d(t[0], t[1], t[2]), FbxVec4d(r[0], r[1], r[2]),
                                     FbxVec4d(s[0], s[1], s[2]));
        // The matrix is handed on as its 16 doubles in the order in which FbxAffineMatrix stores
        // them.
        return BindMakeDoubles(kFbxDouble4x4Type, matrix.GetDataConst(), 16, outType, outValue);
    }
    bool ReverseEvaluate(const FbxBindingOperator*, const FbxObject*, const void*, void**, int32_t*, bool,
                         int32_t) const override
    {
        return false;
    }
};

// X and Y as floats, combined into a float.
template <float (*Combine)(float, float)>
class BindBinaryFloatOp : public FbxBindingOperatorFunction {
public:
    bool Evaluate(const FbxBindingOperator* op, const FbxObject* object, int32_t* outType,
                  void** outValue) const override
    {
        float x = 0.0f;
        float y = 0.0f;
        // The inputs are evaluated in order and "Y" is skipped when "X" fails. Doubles and
        // integers are narrowed to float before combining, so the result has single precision at
        // best.
        if (!op->EvaluateEntryAsFloat(object, "X", x) || !op->EvaluateEntryAsFloat(object, "Y", y)) return false;
        return BindMakeValue(kFbxFloatType, Combine(x, y), outType, outValue);
    }
    bool ReverseEvaluate(const FbxBindingOperator*, const FbxObject*, const void*, void**, int32_t*, bool,
                         int32_t) const override
    {
        return false;
    }
};

float BindAdd(float x, float y) { return x + y; }
float BindSubtract(float x, float y) { return x - y; }
float BindMultiply(float x, float y) { return x * y; }
// Computes the power as exp(y * log(x)) in double precision for a positive x and narrows at the
// end: for x = 2 and y = 3 that is exp(3 * 0.6931), which is 8.
float BindPower(float x, float y)
{
    return static_cast<float>(std::exp(std::log(static_cast<double>(x)) * static_cast<double>(y)));
}

// The unit in which MultiplyDistOp takes its distance, both forward and in reverse mode 1.
// Changing it changes the scale of the results.
const FbxUnitScale kBindMetre(100.0);

// Multiplies a distance by a factor. The distance is first expressed in kBindMetre, so the plain
// float result does not depend on the unit the property was stored in.
class BindMultiplyDistOp : public FbxBindingOperatorFunction {
public:
    bool Evaluate(const FbxBindingOperator* op, const FbxObject* object, int32_t* outType,
                  void** outValue) const override
    {
        FbxLengthValue x;
        float y = 0.0f;
        if (!op->EvaluateEntryAsDistance(object, "X", x) || !op->EvaluateEntryAsFloat(object, "Y", y)) return false;
        return BindMakeValue(kFbxFloatType, x.ValueInUnit(kBindMetre) * y, outType, outValue);
    }
    bool ReverseEvaluate(const FbxBindingOperator* op, const FbxObject* target, const void* in, void** out,
                         int32_t* outType, bool writeBack, int32_t mode) const override
    {
        const float one = 1.0f;
        // Mode 0 takes a distance and keeps its unit. The whole distance goes into "X" and 1 into
        // "Y", so that a later forward evaluation multiplies by one and gives the same length.
        if (mode == 0) {
            const FbxLengthValue distance = *static_cast<const FbxLengthValue*>(in);
            if (!BindMakeValue(kFbxDistanceType, distance, outType, out)) return false;
            if (!writeBack) return true;
            // Both writes are attempted before their results are joined; writing them inside the
            // && would skip "Y" whenever "X" fails.
            const bool x = BindWriteBack(op, target, "X", &distance, kFbxDistanceType);
            const bool y = BindWriteBack(op, target, "Y", &one, kFbxFloatType);
            return x && y;
        }
        // Mode 1 takes a plain float in kBindMetre, the unit Evaluate answers in, and converts it
        // to the unit "X" currently has. The current distance therefore has to be readable,
        // although its number is not used.
        if (mode == 1) {
            FbxLengthValue x;
            if (!op->EvaluateEntryAsDistance(target, "X", x)) return false;
            const double factor = kBindMetre.GetConversionFactorTo(x.GetUnit());
            const float value = static_cast<float>(factor * static_cast<double>(*static_cast<const float*>(in)));
            if (!BindMakeValue(kFbxFloatType, value, outType, out)) return false;
            if (!writeBack) return true;
            // The converted number keeps the unit of "X", so the property's unit survives the
            // write.
            const FbxLengthValue distance(value, x.GetUnit());
            const bool wx = BindWriteBack(op, target, "X", &distance, kFbxDistanceType);
            const bool wy = BindWriteBack(op, target, "Y", &one, kFbxFloatType);
            return wx && wy;
        }
        return true;
    }
};

// One float input "X" mapped forward and back by two single-precision functions.
template <float (*Forward)(float), float (*Reverse)(float)>
class BindUnaryFloatOp : public FbxBindingOperatorFunction {
public:
    bool Evaluate(const FbxBindingOperator* op, const FbxObject* object, int32_t* outType,
                  void** outValue) const override
    {
        float x = 0.0f;
        if (!op->EvaluateEntryAsFloat(object, "X", x)) return false;
        return BindMakeValue(kFbxFloatType, Forward(x), outType, outValue);
    }
    bool ReverseEvaluate(const FbxBindingOperator* op, const FbxObject* target, const void* in, void** out,
                         int32_t* outType, bool writeBack, int32_t) const override
    {
        // The incoming value has to be a float. The answer depends on producing the output value,
        // not on the write into the property behind "X", whose result is ignored.
        const float value = Reverse(*static_cast<const float*>(in));
        if (!BindMakeValue(kFbxFloatType, value, outType, out)) return false;
        if (writeBack) BindWriteBack(op, target, "X", &value, kFbxFloatType);
        return true;
    }
};

// Serves as its own inverse: 4 maps to 0.25 and 0.25 maps back to 4, which is why the creator
// table names it for both directions.
float BindOneOver(float x) { return 1.0f / x; }
constexpr float kBindDegToRad = static_cast<float>(3.14159265358979323846 / 180.0);
constexpr float kBindRadToDeg = static_cast<float>(180.0 / 3.14159265358979323846);
float BindDegToRad(float x) { return x * kBindDegToRad; }
float BindRadToDeg(float x) { return x * kBindRadToDeg; }

// Does for vectors what DegreeToRadian does for one float, but in double precision. Since a scalar
// input is spread over three components, a single 90 gives about 1.5708 in each.
class BindVectorDegToRad : public FbxBindingOperatorFunction {
public:
    bool Evaluate(const FbxBindingOperator* op, const FbxObject* object, int32_t* outType,
                  void** outValue) const override
    {
        double x[3] = {0, 0, 0};
        if (!op->EvaluateEntryAsDouble3(object, "X", x)) return false;
        const double result[3] = {x[0] * 0.017453292519943295, x[1] * 0.017453292519943295,
                                  x[2] * 0.017453292519943295};
        return BindMakeDouble3(result, outType, outValue);
    }
    bool ReverseEvaluate(const FbxBindingOperator* op, const FbxObject* target, const void* in, void** out,
                         int32_t* outType, bool writeBack, int32_t) const override
    {
        // The incoming value has to be three doubles. They are scaled from radians back to
        // degrees.
        const auto* x = static_cast<const double*>(in);
        const double result[3] = {x[0] * 57.29577951308232, x[1] * 57.29577951308232, x[2] * 57.29577951308232};
        if (!BindMakeDouble3(result, outType, out)) return false;
        if (writeBack) BindWriteBack(op, target, "X", result, kFbxDouble3Type);
        return true;
    }
};

// Turns a radius and two angles into a point. The angles are in radians, as std::sin and std::cos
// expect; phi is measured from the up axis and theta turns around it. All four inputs have to
// evaluate.
class BindSphericalToCartesian : public FbxBindingOperatorFunction {
public:
    bool Evaluate(const FbxBindingOperator* op, const FbxObject* object, int32_t* outType,
                  void** outValue) const override
    {
        float rho = 0.0f;
        float theta = 0.0f;
        float phi = 0.0f;
        bool yUp = false;
        if (!op->EvaluateEntryAsFloat(object, "rho", rho) || !op->EvaluateEntryAsFloat(object, "theta", theta)
            || !op->EvaluateEntryAsFloat(object, "phi", phi) || !op->EvaluateEntryAsBool(object, "YUp", yUp)) {
            return false;
        }
        const float sinPhi = std::sin(phi);
        const float cosPhi = std::cos(phi);
        const float sinTheta = std::sin(theta);
        const float cosTheta = std::cos(theta);
        // The distance from the up axis. With rho = 2, phi = pi/2 and theta = 0 it is 2, and the
        // point is about (2, 0, 0) in both orientations.
        const float e = sinPhi * rho;
        double result[3];
        if (yUp) {
            result[0] = cosTheta * e;
            result[1] = cosPhi * rho;
            // The y-up point is the z-up point (x, y, z) rotated to (x, z, -y). The minus sign
            // keeps the handedness; without it the result would be mirrored.
            result[2] = -(sinTheta * e);
        } else {
            result[0] = cosTheta * e;
            result[1] = sinTheta * e;
            result[2] = cosPhi * rho;
        }
        return BindMakeDouble3(result, outType, outValue);
    }
    bool ReverseEvaluate(const FbxBindingOperator*, const FbxObject*, const void* in, void** out, int32_t* outType,
                         bool, int32_t) const override
    {
        const auto* v = static_cast<const double*>(in);
        const float x = static_cast<float>(v[0]);
        const float y = static_cast<float>(v[1]);
        const float z = static_cast<float>(v[2]);
        const float rho = std::sqrt(x * x + y * y + z * z);
        const float theta = std::atan2(x, y);
        const float phi = std::atan2(z, std::sqrt(x * x + y * y));
        const double result[3] = {rho, theta, phi};
        return BindMakeDouble3(result, outType, out);
    }
};

// The first destination of the object of the class (or a derived one).
FbxObject* BindFirstDestination(const FbxObject* object, const FbxClassHandle& classId)
{
    // The object must not be null. Index 0 picks the first match, so an object connected to
    // several of the class uses just that one.
    return object->RootProperty().GetDstObjectMatching(FbxObjectQuery::ObjectType(classId), 0);
}

// Takes no named inputs. The answer comes from the global settings of the scene the object is
// connected to, and an object without such a scene fails to evaluate.
class BindIsSceneYUp : public FbxBindingOperatorFunction {
public:
    bool Evaluate(const FbxBindingOperator*, const FbxObject* object, int32_t* outType, void** outValue) const override
    {
        const auto* scene = static_cast<const FbxScene*>(BindFirstDestination(object, FbxScene::StaticClassId()));
        if (scene == nullptr) return false;
        FbxGlobalSettings* settings = scene->GetGlobalSettings();
        if (settings == nullptr) return false;
        // Any up axis other than 2 answers true, not one particular axis.
        const bool yUp = settings->GetAxisSystem().upAxis != 2;
        return BindMakeValue(kFbxBoolType, yUp, outType, outValue);
    }
    bool ReverseEvaluate(const FbxBindingOperator*, const FbxObject*, const void*, void**, int32_t*, bool,
                         int32_t) const override
    {
        return false;
    }
};

class BindSymbolIdOp : public FbxBindingOperatorFunction {
public:
    bool Evaluate(const FbxBindingOperator* op, const FbxObject* object, int32_t* outType,
                  void** outValue) const override
    {
        FbxText text;
        if (!op->EvaluateEntryAsText(object, "StringEntry", text)) return false;
        // The id belongs to the symbol in the "UVMapName" scope, so the function gives consumers
        // an integer in place of the map's name.
        const int32_t id = FbxSymbol(text.GetChars(), "UVMapName").GetId();
        return BindMakeValue(kFbxInt32Type, id, outType, outValue);
    }
    bool ReverseEvaluate(const FbxBindingOperator* op, const FbxObject* target, const void* in, void** out,
                         int32_t* outType, bool writeBack, int32_t) const override
    {
        char name[48];
        std::snprintf(name, sizeof(name), "UVChannel_%d", static_cast<int>(*static_cast<const int32_t*>(in)));
        const int32_t id = FbxSymbol(name, "UVMapName").GetId();
        if (!BindMakeValue(kFbxInt32Type, id, outType, out)) return false;
        if (!writeBack) return true;
        std::snprintf(name, sizeof(name), "UVChannel_%d", static_cast<int>(id));
        const FbxText text(name);
        return BindWriteBack(op, target, "StringEntry", &text, kFbxTextType);
    }
};

class BindSpotDistributionChooser : public FbxBindingOperatorFunction {
public:
    bool Evaluate(const FbxBindingOperator* op, const FbxObject* object, int32_t* outType,
                  void** outValue) const override
    {
        int32_t x = 0;
        if (!op->EvaluateEntryAsInt(object, "X", x)) return false;
        // Remaps one value and passes the others through: 1 becomes 4, while 0 stays 0 and 2 stays
        // 2.
        return BindMakeValue(kFbxInt32Type, x == 1 ? 4 : x, outType, outValue);
    }
    bool ReverseEvaluate(const FbxBindingOperator*, const FbxObject*, const void*, void**, int32_t*, bool,
                         int32_t) const override
    {
        return false;
    }
};

// The global transform at time 0 of the node behind the input named like the function.
bool BindNodeGlobalTransform(const FbxBindingOperator* op, const FbxObject* object, const char* name,
                             FbxAffineMatrix& out)
{
    const FbxBindingEntry* entry = op->FindEntryByDestination(name);
    if (entry == nullptr || std::strcmp(entry->GetSideType(true), kBindPropertyEntry) != 0) return false;
    FbxObjectProperty property;
    // Resolves the input to a property of the shaded object. A missing or reference-typed property
    // ends the lookup here, before its connections are searched.
    if (!op->GetEntryProperty(object, name, property)) return false;
    // The node is found through the property's source connections, not through its value, and the
    // first connected node is used.
    FbxObject* node = property.GetSrcObjectMatching(FbxObjectQuery::ObjectType(FbxNode::StaticClassId()), 0);
    if (node == nullptr) return false;
    FbxObject* evaluator = node->RootProperty().GetAnimationEvaluator();
    // The class check is what makes the downcast below valid. Every failure up to this point
    // leaves out untouched.
    if (evaluator == nullptr || !evaluator->Is(FbxAnimEvaluator::StaticClassId())) return false;
    out = static_cast<FbxAnimEvaluator*>(evaluator)->GetNodeGlobalTransform(node, FbxTickTime(0));
    return true;
}

// One body serves both node functions. The flag selects the input name and the part of the
// transform that is returned.
template <bool Direction>
class BindNodeTransformOp : public FbxBindingOperatorFunction {
public:
    bool Evaluate(const FbxBindingOperator* op, const FbxObject* object, int32_t* outType,
                  void** outValue) const override
    {
        FbxAffineMatrix global;
        if (!BindNodeGlobalTransform(op, object, Direction ? "NodeDirection" : "NodePosition", global)) return false;
        // The direction is the Euler rotation of the global transform, not a unit vector pointing
        // along an axis.
        const FbxVec4d v = Direction ? global.GetRotationEuler() : global.GetTranslation();
        // The components are copied into an array because BindMakeDoubles reads consecutive
        // doubles.
        const double result[4] = {v.x, v.y, v.z, v.w};
        return BindMakeDoubles(kFbxDouble4Type, result, 4, outType, outValue);
    }
    bool ReverseEvaluate(const FbxBindingOperator*, const FbxObject*, const void*, void**, int32_t*, bool,
                         int32_t) const override
    {
        return false;
    }
};

// One creator per function, made on first registration and kept for the program's life.
template <typename F>
class BindCreator : public FbxBindingOperatorFunctionCreator {
public:
    // Only the pointer is kept, so the name has to outlive the creator; the table below passes
    // string literals.
    explicit BindCreator(const char* name) : mName(name) {}
    const char* GetFunctionName() const override { return mName; }
    FbxBindingOperatorFunction* CreateFunction() const override
    {
        // Null when memory runs out. ResolveFunction then leaves the operator without a function,
        // and its evaluation fails.
        void* block = MemAllocate(sizeof(F));
        return block != nullptr ? ::new (block) F() : nullptr;
    }

private:
    const char* mName;
};

template <typename F>
const FbxBindingOperatorFunctionCreator* BindCreatorOf(const char* name)
{
    // There is one static per function type, and the name of the first call sticks. Each type
    // therefore needs a single name; the two uses of BindUnaryFloatOp do not clash because their
    // template arguments make them different types.
    static const BindCreator<F> creator(name);
    return &creator;
}

// The functions in registration order.
const FbxBindingOperatorFunctionCreator* const* BindFunctionCreators(int& count)
{
    // The names are the keys that an operator's FunctionName has to match exactly, "SubstractOp"
    // included, so changing a spelling would stop existing operators from resolving. A new
    // function needs its line here to be registered with the others.
    static const FbxBindingOperatorFunctionCreator* const creators[] = {
            BindCreatorOf<BindAssignOp>("AssignOp"),
            BindCreatorOf<BindConditionalOp>("ConditionalOperator"),
            BindCreatorOf<BindSwitchOp>("SwitchOperator"),
            BindCreatorOf<BindTRSToMatrix>("TRSToMatrix"),
            BindCreatorOf<BindBinaryFloatOp<&BindAdd>>("AddOp"),
            BindCreatorOf<BindBinaryFloatOp<&BindSubtract>>("SubstractOp"),
            BindCreatorOf<BindBinaryFloatOp<&BindMultiply>>("MultiplyOp"),
            BindCreatorOf<BindMultiplyDistOp>("MultiplyDistOp"),
            BindCreatorOf<BindUnaryFloatOp<&BindOneOver, &BindOneOver>>("OneOverXOp"),
            BindCreatorOf<BindBinaryFloatOp<&BindPower>>("PowerOp"),
            BindCreatorOf<BindUnaryFloatOp<&BindDegToRad, &BindRadToDeg>>("DegreeToRadian"),
            BindCreatorOf<BindVectorDegToRad>("VectorDegreeToVectorRadian"),
            BindCreatorOf<BindSphericalToCartesian>("SphericalToCartesian"),
            BindCreatorOf<BindIsSceneYUp>("IsSceneYUp"),
            BindCreatorOf<BindSymbolIdOp>("SymbolIDOp"),
            BindCreatorOf<BindSpotDistributionChooser>("SpotDistributionChooser"),
            BindCreatorOf<BindNodeTransformOp<false>>("NodePosition"),
            BindCreatorOf<BindNodeTransformOp<true>>("NodeDirection"),
    };
    count = static_cast<int>(sizeof(creators) / sizeof(creators[0]));
    return creators;
}

} // namespace

// ---- registry ----

bool FbxBindingOperatorFunctionRegistry::Register(const FbxBindingOperatorFunctionCreator* creator)
{
    // A creator without a name could not be looked up, so it is refused.
    if (creator == nullptr || creator->GetFunctionName() == nullptr) return false;
    // The map holds the pointer, not a copy, so the creator has to stay alive for as long as it is
    // registered.
    return BindRegistry().Insert(FbxText(creator->GetFunctionName()), creator).second;
}

bool FbxBindingOperatorFunctionRegistry::Unregister(const char* name)
{
    if (name == nullptr) return false;
    // Operators that have already created their function keep using it; removal affects operators
    // that resolve later.
    return BindRegistry().Remove(FbxText(name));
}

const FbxBindingOperatorFunctionCreator* FbxBindingOperatorFunctionRegistry::Find(const char* name)
{
    if (name == nullptr) return nullptr;
    const auto* node = BindRegistry().Find(FbxText(name));
    // An unknown name gives null, which ResolveFunction treats as no function.
    return node != nullptr ? node->value : nullptr;
}

int FbxBindingOperatorFunctionRegistry::GetCount() { return BindRegistry().GetCount(); }

// Enters the built-in functions into the registry. The creators are static, so calling this again
// after UnregisterFunctions registers the same objects.
void FbxBindingOperator::RegisterFunctions()
{
    int count = 0;
    const FbxBindingOperatorFunctionCreator* const* creators = BindFunctionCreators(count);
    for (int i = 0; i < count; ++i) FbxBindingOperatorFunctionRegistry::Register(creators[i]);
}

// Removes by name, so whatever creator is registered under a built-in name goes too.
void FbxBindingOperator::UnregisterFunctions()
{
    int count = 0;
    const FbxBindingOperatorFunctionCreator* const* creators = BindFunctionCreators(count);
    for (int i = 0; i < count; ++i) FbxBindingOperatorFunctionRegistry::Unregister(creators[i]->GetFunctionName());
}

// ---- the operator ----

FbxBindingOperator::FbxBindingOperator(FbxManager* manager, const char* name) : FbxBindingTableBase(manager, name) {}

FbxBindingOperator::~FbxBindingOperator()
{
    // The operator owns its function. After Teardown the pointer is null and this delete does
    // nothing.
    delete mFunction;
    mFunction = nullptr;
}

void FbxBindingOperator::ConstructProperties(const FbxObject* cloneSource)
{
    FbxBindingTableBase::ConstructProperties(cloneSource);
    // An operator starts without a function, a cloned one included. It creates its own from
    // FunctionName on first use and shares none with the source, which would otherwise be deleted
    // twice.
    mFunction = nullptr;
}

void FbxBindingOperator::InitPropertyValues(bool force)
{
    FbxBindingTableBase::InitPropertyValues(force);
    // Both properties are text and start with the same empty default; force is passed through to
    // the property initialization.
    const FbxValueType& text = FbxDataTypeHandle(FbxDataTypeIndex::KString);
    const FbxText empty;
    FunctionName.StaticInit(this, "FunctionName", text, &empty, force);
    TargetName.StaticInit(this, "TargetName", text, &empty, force);
}

void FbxBindingOperator::Teardown(bool recursive)
{
    // Freed before the base teardown, and cleared so that the destructor does not free it again.
    delete mFunction;
    mFunction = nullptr;
    FbxBindingTableBase::Teardown(recursive);
}

const FbxBindingOperatorFunction* FbxBindingOperator::ResolveFunction() const
{
    // The function is created once and kept until Teardown, so a change of FunctionName after the
    // first evaluation has no effect on it. A failed lookup is not remembered: registering the
    // function later lets the next evaluation succeed.
    if (mFunction != nullptr) return mFunction;
    FbxText name;
    FunctionName.Get(name);
    const FbxBindingOperatorFunctionCreator* creator = FbxBindingOperatorFunctionRegistry::Find(name.GetChars());
    if (creator != nullptr) mFunction = creator->CreateFunction();
    return mFunction;
}

bool FbxBindingOperator::Evaluate(const FbxObject* object, int32_t* outType, void** outValue) const
{
    if (object == nullptr || outType == nullptr || outValue == nullptr) return false;
    // The guard lives until the function returns, so operators evaluated through its inputs count
    // as deeper levels. Forward and reverse evaluation share the same count.
    BindDepthGuard depth;
    if (!depth.Allowed()) return false;
    const FbxBindingOperatorFunction* function = ResolveFunction();
    if (function == nullptr) return false;
    return function->Evaluate(this, object, outType, outValue);
}

bool FbxBindingOperator::ReverseEvaluate(const FbxObject* target, const void* in, void** out, int32_t* outType,
                                         bool writeBack, int32_t mode) const
{
    // Both in and the two outputs are required, even without write-back. The type behind in is not
    // passed, so the caller has to supply what the chosen function expects.
    if (target == nullptr || in == nullptr || out == nullptr || outType == nullptr) return false;
    BindDepthGuard depth;
    if (!depth.Allowed()) return false;
    const FbxBindingOperatorFunction* function = ResolveFunction();
    if (function == nullptr) return false;
    return function->ReverseEvaluate(this, target, in, out, outType, writeBack, mode);
}

namespace {

// The operator's implementation: its first destination of that class.
const FbxImplementation* BindImplementationOf(const FbxBindingOperator* op)
{
    // Null for an operator connected to no implementation. Its constant and operator inputs then
    // fail, while property inputs still work.
    return static_cast<const FbxImplementation*>(BindFirstDestination(op, FbxImplementation::StaticClassId()));
}

} // namespace

bool FbxBindingOperator::EvaluateEntry(const FbxObject* object, const char* name, int32_t* outType,
                                       void** outValue) const
{
    if (object == nullptr || outType == nullptr || outValue == nullptr) return false;
    // The destination end of an entry holds the input's name and the source end tells where the
    // value comes from. For an AddOp with "X" bound to a property holding 2 and "Y" bound to a
    // constant holding 3, two lookups here lead to the result 5.
    const FbxBindingEntry* entry = FindEntryByDestination(name);
    if (entry == nullptr) return false;
    const char* kind = entry->GetSideType(true);
    if (std::strcmp(kind, kBindPropertyEntry) == 0) {
        return BindReadProperty(object->FindPropertyByPath(entry->GetSource(), true), outType, outValue);
    }
    if (std::strcmp(kind, kBindOperatorEntry) == 0) {
        const FbxImplementation* implementation = BindImplementationOf(this);
        if (implementation == nullptr) return false;
        // The other operator is found by its TargetName within the same implementation and
        // evaluated on the same object. This is the step that closes the recursion and reaches the
        // depth guard again.
        const FbxBindingOperator* op = implementation->GetOperatorByTargetName(entry->GetSource());
        return op != nullptr && op->Evaluate(object, outType, outValue);
    }
    if (std::strcmp(kind, kBindConstantEntry) == 0) {
        const FbxImplementation* implementation = BindImplementationOf(this);
        if (implementation == nullptr) return false;
        // Constants are properties below the implementation's constants root, so they are read
        // like properties but do not depend on the shaded object.
        return BindReadProperty(implementation->GetConstants().FindChildByPath(entry->GetSource(), true), outType,
                                outValue);
    }
    return false;
}

bool FbxBindingOperator::GetEntryProperty(const FbxObject* object, const char* name, FbxObjectProperty& out) const
{
    if (object == nullptr) return false;
    const FbxBindingEntry* entry = FindEntryByDestination(name);
    // Write-back needs a property of the object, so inputs from constants and operators are
    // refused here although EvaluateEntry can read them.
    if (entry == nullptr || std::strcmp(entry->GetSideType(true), kBindPropertyEntry) != 0) return false;
    const FbxObjectProperty property = object->FindPropertyByPath(entry->GetSource(), true);
    // The caller's property is replaced only by a usable one and stays as it was on failure.
    if (!BindUsableProperty(property)) return false;
    out = property;
    return true;
}

bool FbxBindingOperator::EvaluateEntryAsInt(const FbxObject* object, const char* name, int32_t& out) const
{
    return BindEvaluateAs(this, object, name, out, BindToInt);
}

bool FbxBindingOperator::EvaluateEntryAsFloat(const FbxObject* object, const char* name, float& out) const
{
    return BindEvaluateAs(this, object, name, out, BindToFloat);
}

bool FbxBindingOperator::EvaluateEntryAsDouble3(const FbxObject* object, const char* name, double out[3]) const
{
    // An array can be neither copied nor assigned, which BindEvaluateAs does with its target, so a
    // struct wraps the three doubles. It starts with the caller's values, which makes the copy
    // back harmless when nothing was converted.
    struct Triple {
        double v[3];
    } value{{out[0], out[1], out[2]}};
    const bool ok = BindEvaluateAs(this, object, name, value, [](int32_t type, const void* source, Triple& to) {
        return BindToDouble3(type, source, to.v);
    });
    std::memcpy(out, value.v, sizeof(value.v));
    return ok;
}

bool FbxBindingOperator::EvaluateEntryAsDistance(const FbxObject* object, const char* name, FbxLengthValue& out) const
{
    return BindEvaluateAs(this, object, name, out, [](int32_t type, const void* source, FbxLengthValue& to) {
        // No other type is accepted, because a plain number carries no unit. The caller's distance
        // then stays as it was.
        if (type != kFbxDistanceType) return false;
        to = *static_cast<const FbxLengthValue*>(source);
        return true;
    });
}

bool FbxBindingOperator::EvaluateEntryAsText(const FbxObject* object, const char* name, FbxText& out) const
{
    return BindEvaluateAs(this, object, name, out, BindToText);
}

bool FbxBindingOperator::EvaluateEntryAsBool(const FbxObject* object, const char* name, bool& out) const
{
    return BindEvaluateAs(this, object, name, out, BindToBool);
}

void FbxBindingOperator::FreeValue(int32_t type, void* value)
{
    // Null is accepted. The type has to be the one returned together with the value, since it
    // tells DeleteValue how to destroy the block.
    if (value != nullptr) DeleteValue(type, value);
}

} // namespace Tessarine::fbx
