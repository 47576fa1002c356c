#pragma once
// Animation curves as objects of the scene model.
//
//  - FbxAnimCurveBase: the extrapolation settings every curve carries (mode and repetition count before the first
//    and after the last key); each setter stores its field and calls UpdateExtrapolation so a curve can pass the
//    settings on to its keys' storage.
//  - FbxAnimCurve: the key interface (abstract). Keys are addressed by index in time order; operations on an
//    index outside 0 .. KeyGetCount() - 1, or on a curve without key storage, do nothing and answer 0, false or
//    -1.
//  - FbxAnimCurveKFCurve: the registered concrete curve, which owns one curve kernel (KFCurve) and forwards the
//    key interface to it.
//  - FbxAnimCurveKey: the key handle by which keys are handed to and from curves: a time and a key implementation
//    (FbxAnimKeyHolder) made and released through the module-wide key hooks.

#include <cstdint>

#include "sdk/fbx/core/FbxAnimKeyRecord.h"
#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxTime.h"

namespace Tessarine::fbx {

class KFCurve;
class FbxFieldFile;

// A key handed to and from curves. The handle owns its implementation (made by the create hook, copied by the
// copy hook, released by the delete hook); without hooks it holds none and every accessor answers defaults.
class FbxAnimCurveKey {
public:
    FbxAnimCurveKey();
    explicit FbxAnimCurveKey(FbxTickTime time);
    FbxAnimCurveKey(FbxTickTime time, float value);
    FbxAnimCurveKey(const FbxAnimCurveKey& other);
    FbxAnimCurveKey& operator=(const FbxAnimCurveKey& other);
    virtual ~FbxAnimCurveKey();

    virtual FbxTickTime GetTime() const;
    virtual void SetTime(const FbxTickTime& time);

    // Time and value of a cubic key with automatic tangents.
    void Set(FbxTickTime time, float value);
    void SetTCB(FbxTickTime time, float value, float tension = 0.0f, float continuity = 0.0f, float bias = 0.0f);
    float GetValue() const;
    void SetValue(float value);
    uint32_t GetInterpolation() const;
    void SetInterpolation(uint32_t interpolation);
    uint32_t GetTangentMode(bool includeOverrides = false) const;
    void SetTangentMode(uint32_t mode);
    // The key's data (time included); null without an implementation.
    const FbxAnimKeyData* GetData() const;
    FbxAnimKeyData* GetData();
    FbxAnimKeyHolder* GetImpl() const { return mImpl; }

private:
    FbxTickTime mTime;
    FbxAnimKeyHolder* mImpl = nullptr;
};

class FbxAnimCurveBase : public FbxObject {
public:
    FBX_DECLARE_CLASS(FbxAnimCurveBase);

    // Extrapolation modes as the kernel reads them: 1 constant, 2 repetition, 3 mirror repetition, 4 keep slope,
    // 5 relative repetition.
    enum EExtrapolation : int32_t {
        eConstant = 1,
        eRepetition = 2,
        eMirrorRepetition = 3,
        eKeepSlope = 4,
        eRelativeRepetition = 5
    };

    ~FbxAnimCurveBase() override;
    // Only between curves of one class: the object copy, then the four extrapolation fields.
    FbxObject& Copy(const FbxObject& other) override;
    // The object's construction, then extrapolation constant before and after, counts 0.
    void ConstructProperties(const FbxObject* cloneSource) override;

    void SetBeforeExtrapolationMode(int32_t mode);
    void SetBeforeExtrapolationCount(int32_t count);
    void SetAfterExtrapolationMode(int32_t mode);
    void SetAfterExtrapolationCount(int32_t count);
    int32_t GetBeforeExtrapolationMode() const { return mPreExtrapolation; }
    int32_t GetBeforeExtrapolationCount() const { return mPreCount; }
    int32_t GetAfterExtrapolationMode() const { return mPostExtrapolation; }
    int32_t GetAfterExtrapolationCount() const { return mPostCount; }

    // Called after every extrapolation setter; the base does nothing.
    virtual void UpdateExtrapolation();

protected:
    friend class FbxObject;
    FbxAnimCurveBase(FbxManager* manager, const char* name);

private:
    int32_t mPreExtrapolation = eConstant;
    int32_t mPreCount = 0;
    int32_t mPostExtrapolation = eConstant;
    int32_t mPostCount = 0;
};

class FbxAnimCurve : public FbxAnimCurveBase {
public:
    // The class is abstract: the creation pair makes an FbxAnimCurveKFCurve. CreateIn creates the curve in no
    // container and then connects it as a source of the container; null for a null container or one without a
    // manager, and nothing stays connected when creation fails.
    static FbxClassHandle StaticClassId();
    FbxClassHandle GetClassId() const override;
    static FbxAnimCurve* Create(FbxManager* manager, const char* name);
    static FbxAnimCurve* CreateIn(FbxObject* container, const char* name);

    ~FbxAnimCurve() override;

    // --- key storage ---
    virtual void KeyModifyBegin() = 0;
    virtual void KeyModifyEnd() = 0;
    virtual void KeyClear() = 0;
    virtual int32_t KeyGetCount() const = 0;
    // Room for count keys (the keys stay).
    virtual bool ResizeKeyBuffer(int32_t count) = 0;
    // Adds the key at its time (replacing a key at that time); the key's index, -1 on failure. The hint is the
    // last index found, to start the search from (updated).
    virtual int32_t KeyAdd(FbxTickTime time, const FbxAnimCurveKey& key, int32_t* last = nullptr) = 0;
    // A default key (cubic, automatic tangents) at the time, holding the curve's value there.
    virtual int32_t KeyAdd(FbxTickTime time, int32_t* last = nullptr) = 0;
    virtual bool KeySet(int32_t index, const FbxAnimCurveKey& key) = 0;
    // Writes key i completely (the record of FbxAnimKeyData::Fill).
    virtual bool KeySet(int32_t index, FbxTickTime time, float value,
                        uint32_t interpolation = kFbxKeyInterpolationCubic, uint32_t tangentMode = kFbxKeyTangentAuto,
                        float data0 = 0.0f, float data1 = 0.0f, uint32_t weightedMode = 0, float weight0 = 0.3333333f,
                        float weight1 = 0.3333333f, float velocity0 = 0.0f, float velocity1 = 0.0f) = 0;
    virtual bool KeySetTCB(int32_t index, FbxTickTime time, float value, float tension = 0.0f, float continuity = 0.0f,
                           float bias = 0.0f) = 0;
    virtual bool KeyRemove(int32_t index) = 0;
    // Keys start .. end inclusive.
    virtual bool KeyRemove(int32_t start, int32_t end) = 0;
    // The key position of the time (fractional between keys); -1 without keys.
    virtual double KeyFind(FbxTickTime time, int32_t* last = nullptr) const = 0;
    // The key as a handle; a default handle outside the keys.
    virtual FbxAnimCurveKey KeyGet(int32_t index) const = 0;

    // --- key fields ---
    virtual float KeyGetValue(int32_t index) const = 0;
    virtual bool KeySetValue(int32_t index, float value) = 0;
    virtual bool KeyIncValue(int32_t index, float delta) = 0;
    virtual bool KeyMultValue(int32_t index, float factor) = 0;
    virtual bool KeyMultDerivative(int32_t index, float factor) = 0;
    virtual FbxTickTime KeyGetTime(int32_t index) const = 0;
    virtual bool KeySetTime(int32_t index, FbxTickTime time) = 0;
    // 2 constant, 4 linear, 8 cubic (8 outside the keys).
    virtual uint32_t KeyGetInterpolation(int32_t index) const = 0;
    virtual bool KeySetInterpolation(int32_t index, uint32_t interpolation) = 0;
    // Whether the constant-mode bit 0x100 is set.
    virtual bool KeyGetConstantMode(int32_t index) const = 0;
    virtual bool KeySetConstantMode(int32_t index, bool set) = 0;
    // flags & 0x0F00, or & 0x7F00 with the overrides.
    virtual uint32_t KeyGetTangentMode(int32_t index, bool includeOverrides = false) const = 0;
    virtual bool KeySetTangentMode(int32_t index, uint32_t mode) = 0;
    virtual float KeyGetLeftDerivative(int32_t index) = 0;
    virtual bool KeySetLeftDerivative(int32_t index, float value) = 0;
    virtual float KeyGetRightDerivative(int32_t index) = 0;
    virtual bool KeySetRightDerivative(int32_t index, float value) = 0;
    virtual float KeyGetLeftTangentWeight(int32_t index) const = 0;
    virtual float KeyGetRightTangentWeight(int32_t index) const = 0;
    virtual bool KeySetLeftTangentWeight(int32_t index, float weight) = 0;
    virtual bool KeySetRightTangentWeight(int32_t index, float weight) = 0;

    // --- evaluation ---
    // The curve's value at the time (the default value without keys); the hint is the last key index found.
    virtual float Evaluate(FbxTickTime time, int32_t* last = nullptr) = 0;
    // The value at a fractional key position.
    virtual float EvaluateIndex(double index) = 0;
    virtual float EvaluateLeftDerivative(FbxTickTime time, int32_t* last = nullptr) = 0;
    virtual float EvaluateRightDerivative(FbxTickTime time, int32_t* last = nullptr) = 0;
    // The times of the first and last key; false (span untouched) with fewer than two keys.
    virtual bool GetTimeInterval(FbxTickTimeSpan& span) const = 0;

    // --- the curve as a whole ---
    // The value without keys.
    virtual float GetDefaultValue() const = 0;
    virtual void SetDefaultValue(float value) = 0;
    // Makes this curve a copy of the other (keys only when asked); false for null or itself.
    virtual bool CopyCurve(const FbxAnimCurve& other, bool withKeys = true) = 0;
    // The kernel behind the curve; null for curves without one.
    virtual KFCurve* GetKFCurve() const;
    // Reads the key data of the field file's current record (its "Default", keys and extrapolation blocks) into the
    // curve's kernel and takes over the kernel's extrapolation settings; false for a curve without kernel or a
    // record without "Default" (the curve is then untouched).
    virtual bool ReadKeys(FbxFieldFile& file);
    // Writes the curve into the open record: "Default" and, with keys, the key arrays in key version 4009 (4007
    // with the legacy form) and the extrapolation blocks; false, writing nothing, for a curve without kernel.
    virtual bool Store(FbxFieldFile& file, bool legacyForm = false) const;

protected:
    friend class FbxObject;
    FbxAnimCurve(FbxManager* manager, const char* name);
};

class FbxAnimCurveKFCurve : public FbxAnimCurve {
public:
    FBX_DECLARE_CLASS(FbxAnimCurveKFCurve);

    ~FbxAnimCurveKFCurve() override;
    // Only between curves of one class: the base copy and the kernel's keys.
    FbxObject& Copy(const FbxObject& other) override;
    // The base construction, then a kernel of its own.
    void ConstructProperties(const FbxObject* cloneSource) override;
    // Destroys the kernel, then the object's teardown.
    void Teardown(bool recursive) override;
    void UpdateExtrapolation() override;

    // Makes the kernel the curve's key data; the one it held before is destroyed. Null leaves the curve without
    // key data.
    void AdoptKernel(KFCurve* kernel);
    // Hands the kernel to the caller; the curve is left without key data.
    KFCurve* ReleaseKernel();

    void KeyModifyBegin() override;
    void KeyModifyEnd() override;
    void KeyClear() override;
    int32_t KeyGetCount() const override;
    bool ResizeKeyBuffer(int32_t count) override;
    int32_t KeyAdd(FbxTickTime time, const FbxAnimCurveKey& key, int32_t* last = nullptr) override;
    int32_t KeyAdd(FbxTickTime time, int32_t* last = nullptr) override;
    bool KeySet(int32_t index, const FbxAnimCurveKey& key) override;
    bool KeySet(int32_t index, FbxTickTime time, float value, uint32_t interpolation = kFbxKeyInterpolationCubic,
                uint32_t tangentMode = kFbxKeyTangentAuto, float data0 = 0.0f, float data1 = 0.0f,
                uint32_t weightedMode = 0, float weight0 = 0.3333333f, float weight1 = 0.3333333f,
                float velocity0 = 0.0f, float velocity1 = 0.0f) override;
    bool KeySetTCB(int32_t index, FbxTickTime time, float value, float tension = 0.0f, float continuity = 0.0f,
                   float bias = 0.0f) override;
    bool KeyRemove(int32_t index) override;
    bool KeyRemove(int32_t start, int32_t end) override;
    double KeyFind(FbxTickTime time, int32_t* last = nullptr) const override;
    FbxAnimCurveKey KeyGet(int32_t index) const override;

    float KeyGetValue(int32_t index) const override;
    bool KeySetValue(int32_t index, float value) override;
    bool KeyIncValue(int32_t index, float delta) override;
    bool KeyMultValue(int32_t index, float factor) override;
    bool KeyMultDerivative(int32_t index, float factor) override;
    FbxTickTime KeyGetTime(int32_t index) const override;
    bool KeySetTime(int32_t index, FbxTickTime time) override;
    uint32_t KeyGetInterpolation(int32_t index) const override;
    bool KeySetInterpolation(int32_t index, uint32_t interpolation) override;
    bool KeyGetConstantMode(int32_t index) const override;
    bool KeySetConstantMode(int32_t index, bool set) override;
    uint32_t KeyGetTangentMode(int32_t index, bool includeOverrides = false) const override;
    bool KeySetTangentMode(int32_t index, uint32_t mode) override;
    float KeyGetLeftDerivative(int32_t index) override;
    bool KeySetLeftDerivative(int32_t index, float value) override;
    float KeyGetRightDerivative(int32_t index) override;
    bool KeySetRightDerivative(int32_t index, float value) override;
    float KeyGetLeftTangentWeight(int32_t index) const override;
    float KeyGetRightTangentWeight(int32_t index) const override;
    bool KeySetLeftTangentWeight(int32_t index, float weight) override;
    bool KeySetRightTangentWeight(int32_t index, float weight) override;

    float Evaluate(FbxTickTime time, int32_t* last = nullptr) override;
    float EvaluateIndex(double index) override;
    float EvaluateLeftDerivative(FbxTickTime time, int32_t* last = nullptr) override;
    float EvaluateRightDerivative(FbxTickTime time, int32_t* last = nullptr) override;
    bool GetTimeInterval(FbxTickTimeSpan& span) const override;

    float GetDefaultValue() const override;
    void SetDefaultValue(float value) override;
    bool CopyCurve(const FbxAnimCurve& other, bool withKeys = true) override;
    KFCurve* GetKFCurve() const override { return mKernel; }

protected:
    friend class FbxObject;
    FbxAnimCurveKFCurve(FbxManager* manager, const char* name);

private:
    bool HasKey(int32_t index) const;

    KFCurve* mKernel = nullptr;
};

} // namespace Tessarine::fbx
