#pragma once

#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/shading/FbxBindingTableBase.h"

namespace Tessarine::fbx {

class FbxBindingOperator;

// One function an operator applies to its inputs. Values are heap values of a basic type code (NewValue); the
// caller owns what it receives and frees it with FbxBindingOperator::FreeValue.
class FbxBindingOperatorFunction {
public:
    FbxBindingOperatorFunction() = default;
    FbxBindingOperatorFunction(const FbxBindingOperatorFunction&) = delete;
    FbxBindingOperatorFunction& operator=(const FbxBindingOperatorFunction&) = delete;
    virtual ~FbxBindingOperatorFunction() = default;
    static void* operator new(size_t size) { return MemAllocate(size); }
    static void operator delete(void* block) { MemRelease(block); }

    virtual bool Evaluate(const FbxBindingOperator* op, const FbxObject* object, int32_t* outType,
                          void** outValue) const = 0;
    // From a wanted result back to the inputs: the value that gives it, and with writeBack that value written
    // into the properties the inputs are bound to. Functions without a reverse answer false.
    virtual bool ReverseEvaluate(const FbxBindingOperator* op, const FbxObject* target, const void* in, void** out,
                                 int32_t* outType, bool writeBack, int32_t mode) const = 0;
};

// Makes the function objects of one registered name; one creator per function lives for the whole program.
class FbxBindingOperatorFunctionCreator {
public:
    virtual ~FbxBindingOperatorFunctionCreator() = default;
    virtual const char* GetFunctionName() const = 0;
    // A new function object on the library's heap; null when memory runs out.
    virtual FbxBindingOperatorFunction* CreateFunction() const = 0;
};

// The program-wide table of functions by name (byte-wise order).
class FbxBindingOperatorFunctionRegistry {
public:
    // A name already present keeps its creator (false). Null creators and names are refused.
    static bool Register(const FbxBindingOperatorFunctionCreator* creator);
    // Nothing for an absent name (false).
    static bool Unregister(const char* name);
    static const FbxBindingOperatorFunctionCreator* Find(const char* name);
    static int GetCount();
};

// A binding table whose entries name the inputs of a function ("X", "Y", "predicate", ...) and where their
// values come from; "FunctionName" selects the function, "TargetName" is the name operator entries use.
class FbxBindingOperator : public FbxBindingTableBase {
public:
    FBX_DECLARE_CLASS(FbxBindingOperator);

    // Operator entries evaluate other operators by name, and names come from files, so a chain of operators
    // may lead back to itself: evaluation nested deeper than this fails.
    static constexpr int kMaxEvaluationDepth = 64;

    ~FbxBindingOperator() override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;
    void Teardown(bool recursive) override;

    // The function's value for the object: false for a null argument, an unregistered function name or a
    // failed evaluation (a value may still have been produced: free it).
    bool Evaluate(const FbxObject* object, int32_t* outType, void** outValue) const;
    // False for a null target or input value, or without a function.
    bool ReverseEvaluate(const FbxObject* target, const void* in, void** out, int32_t* outType, bool writeBack,
                         int32_t mode) const;
    // The value of one input: a property path of the object, a constant of the implementation or the result
    // of another operator of the implementation.
    bool EvaluateEntry(const FbxObject* object, const char* name, int32_t* outType, void** outValue) const;
    // The property an input of kind "FbxPropertyEntry" is bound to (valid, not a reference).
    bool GetEntryProperty(const FbxObject* object, const char* name, FbxObjectProperty& out) const;

    // EvaluateEntry converted into the caller's variable (left unchanged when the value does not convert);
    // the result is EvaluateEntry's.
    bool EvaluateEntryAsInt(const FbxObject* object, const char* name, int32_t& out) const;
    bool EvaluateEntryAsFloat(const FbxObject* object, const char* name, float& out) const;
    bool EvaluateEntryAsDouble3(const FbxObject* object, const char* name, double out[3]) const;
    bool EvaluateEntryAsDistance(const FbxObject* object, const char* name, FbxLengthValue& out) const;
    bool EvaluateEntryAsText(const FbxObject* object, const char* name, FbxText& out) const;
    bool EvaluateEntryAsBool(const FbxObject* object, const char* name, bool& out) const;

    // Frees a value an evaluation produced (nothing for null).
    static void FreeValue(int32_t type, void* value);

    // Enters the 18 functions into the registry (names present keep theirs); removes those names.
    static void RegisterFunctions();
    static void UnregisterFunctions();

    FbxTextProperty FunctionName;
    FbxTextProperty TargetName;

protected:
    friend class FbxObject;
    FbxBindingOperator(FbxManager* manager, const char* name);

private:
    // The function of "FunctionName", made on first use; null while the name is not registered.
    const FbxBindingOperatorFunction* ResolveFunction() const;

    mutable FbxBindingOperatorFunction* mFunction = nullptr;
};

} // namespace Tessarine::fbx
