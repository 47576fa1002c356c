/*
 * Implements animation curves as FBX objects, together with a detached key handle. The handle
 * keeps its time itself and the rest of the key in a body obtained through registered hooks. The
 * curve base holds the extrapolation settings, and its setters call UpdateExtrapolation, which the
 * kernel-backed class overrides to push them on. That class owns a KFCurve, created in
 * ConstructProperties and released in Teardown or the destructor, and forwards key edits and
 * evaluation to it. Without a kernel, or with an index out of range, its key calls return a
 * neutral value or false.
 */
#include "sdk/fbx/animation/FbxAnimCurve.h"

#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/animation/KFCurveStorage.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxManager.h"

namespace Tessarine::fbx {

// ---- key handle ----

FbxAnimCurveKey::FbxAnimCurveKey()
{
    // Without a registered hook the handle has no body. It still carries a time, but value writes
    // are then dropped and GetValue gives 0, which is why the accessors test mImpl.
    if (FbxCurveKeyCreateHook create = FbxCurveKeyHooks::GetCreate()) mImpl = create();
}

FbxAnimCurveKey::FbxAnimCurveKey(FbxTickTime time) : FbxAnimCurveKey() { SetTime(time); }

FbxAnimCurveKey::FbxAnimCurveKey(FbxTickTime time, float value) : FbxAnimCurveKey() { Set(time, value); }

FbxAnimCurveKey::FbxAnimCurveKey(const FbxAnimCurveKey& other) : mTime(other.mTime)
{
    // A source without a body passes on only its time, already copied in the initializer.
    if (other.mImpl == nullptr) return;
    if (FbxCurveKeyCopyHook copy = FbxCurveKeyHooks::GetCopy()) mImpl = copy(*other.mImpl);
}

FbxAnimCurveKey& FbxAnimCurveKey::operator=(const FbxAnimCurveKey& other)
{
    if (this == &other) return *this;
    mTime = other.mTime;
    if (other.mImpl == nullptr) return *this;
    // An existing body is overwritten in place; a new one is made through the copy hook only when
    // this handle has none.
    if (mImpl != nullptr) {
        mImpl->AssignFrom(*other.mImpl);
    } else if (FbxCurveKeyCopyHook copy = FbxCurveKeyHooks::GetCopy()) {
        mImpl = copy(*other.mImpl);
    }
    return *this;
}

FbxAnimCurveKey::~FbxAnimCurveKey()
{
    if (mImpl == nullptr) return;
    // The body came from a create or copy hook, so it goes back through the matching delete hook
    // rather than a plain delete.
    if (FbxCurveKeyDeleteHook release = FbxCurveKeyHooks::GetDelete()) release(mImpl);
    mImpl = nullptr;
}

FbxTickTime FbxAnimCurveKey::GetTime() const { return mTime; }

void FbxAnimCurveKey::SetTime(const FbxTickTime& time)
{
    mTime = time;
    // The time lives both in the handle and in the body, so the two are written together.
    if (mImpl != nullptr) mImpl->WriteTime(time.Get());
}

void FbxAnimCurveKey::Set(FbxTickTime time, float value)
{
    mTime = time;
    // Rebuilds the key through MakeCubic, so use SetValue to change the number alone.
    if (mImpl != nullptr) mImpl->MakeCubic(time.Get(), value);
}

void FbxAnimCurveKey::SetTCB(FbxTickTime time, float value, float tension, float continuity, float bias)
{
    mTime = time;
    if (mImpl != nullptr) mImpl->MakeTcb(time.Get(), value, tension, continuity, bias);
}

float FbxAnimCurveKey::GetValue() const { return mImpl != nullptr ? mImpl->ReadValue() : 0.0f; }

void FbxAnimCurveKey::SetValue(float value)
{
    if (mImpl != nullptr) mImpl->WriteValue(value);
}

uint32_t FbxAnimCurveKey::GetInterpolation() const
{
    // Without a body the key reports cubic here and the automatic tangent mode below.
    return mImpl != nullptr ? mImpl->ReadInterpolation() : kFbxKeyInterpolationCubic;
}

void FbxAnimCurveKey::SetInterpolation(uint32_t interpolation)
{
    if (mImpl != nullptr) mImpl->WriteInterpolation(interpolation);
}

uint32_t FbxAnimCurveKey::GetTangentMode(bool includeOverrides) const
{
    return mImpl != nullptr ? mImpl->ReadTangentField(includeOverrides) : kFbxKeyTangentAuto;
}

void FbxAnimCurveKey::SetTangentMode(uint32_t mode)
{
    if (mImpl != nullptr) mImpl->WriteTangentField(mode);
}

// The pointer leads into the handle's own body, so it must not be used after the handle is gone.
const FbxAnimKeyData* FbxAnimCurveKey::GetData() const { return mImpl != nullptr ? &mImpl->GetData() : nullptr; }

FbxAnimKeyData* FbxAnimCurveKey::GetData() { return mImpl != nullptr ? &mImpl->GetData() : nullptr; }

// ---- curve base ----

FBX_IMPLEMENT_CLASS(FbxAnimCurveBase, AnimCurveBase);

FbxAnimCurveBase::FbxAnimCurveBase(FbxManager* manager, const char* name) : FbxObject(manager, name) {}
FbxAnimCurveBase::~FbxAnimCurveBase() = default;

FbxObject& FbxAnimCurveBase::Copy(const FbxObject& other)
{
    // An object of another class is ignored and this curve stays as it was.
    if (!IsSameClass(other)) return *this;
    FbxObject::Copy(other);
    const auto& curve = static_cast<const FbxAnimCurveBase&>(other);
    // The fields are assigned directly rather than through the setters, so UpdateExtrapolation
    // does not run here.
    mPreExtrapolation = curve.mPreExtrapolation;
    mPreCount = curve.mPreCount;
    mPostExtrapolation = curve.mPostExtrapolation;
    mPostCount = curve.mPostCount;
    return *this;
}

void FbxAnimCurveBase::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    mPreExtrapolation = eConstant;
    mPreCount = 0;
    mPostExtrapolation = eConstant;
    mPostCount = 0;
}

void FbxAnimCurveBase::SetBeforeExtrapolationMode(int32_t mode)
{
    mPreExtrapolation = mode;
    // The hook takes no argument and sends on all four settings, not just the one that changed;
    // ReadKeys has to allow for this.
    UpdateExtrapolation();
}

void FbxAnimCurveBase::SetBeforeExtrapolationCount(int32_t count)
{
    mPreCount = count;
    UpdateExtrapolation();
}

void FbxAnimCurveBase::SetAfterExtrapolationMode(int32_t mode)
{
    mPostExtrapolation = mode;
    UpdateExtrapolation();
}

void FbxAnimCurveBase::SetAfterExtrapolationCount(int32_t count)
{
    mPostCount = count;
    UpdateExtrapolation();
}

// The base has no kernel to inform; FbxAnimCurveKFCurve overrides this.
void FbxAnimCurveBase::UpdateExtrapolation() {}

// ---- curve ----

FbxClassHandle FbxAnimCurve::StaticClassId() { return FbxRegisteredClassId(FbxClassRow::AnimCurve); }
FbxClassHandle FbxAnimCurve::GetClassId() const { return StaticClassId(); }

FbxAnimCurve* FbxAnimCurve::Create(FbxManager* manager, const char* name)
{
    // The curve made is the kernel-backed class, so callers of the general type still get one that
    // can hold keys.
    return FbxAnimCurveKFCurve::Create(manager, name);
}

FbxAnimCurve* FbxAnimCurve::CreateIn(FbxObject* container, const char* name)
{
    // The manager is taken from the container, so a container without one cannot receive a curve.
    if (container == nullptr || container->GetManager() == nullptr) return nullptr;
    FbxAnimCurve* curve = FbxAnimCurveKFCurve::Create(container->GetManager(), name);
    if (curve == nullptr) return nullptr;
    container->RootProperty().ConnectSrcObject(curve);
    return curve;
}

FbxAnimCurve::FbxAnimCurve(FbxManager* manager, const char* name) : FbxAnimCurveBase(manager, name) {}
FbxAnimCurve::~FbxAnimCurve() = default;

// A curve class without a kernel keeps this null, and ReadKeys and Store then return false.
KFCurve* FbxAnimCurve::GetKFCurve() const { return nullptr; }

bool FbxAnimCurve::ReadKeys(FbxFieldFile& file)
{
    KFCurve* kernel = GetKFCurve();
    if (kernel == nullptr || !KFCurveFbxRetrieve(*kernel, file, false, false)) return false;
    // The curve's own settings follow what the file gave the kernel (the setters hand them back unchanged).
    const int32_t preMode = kernel->GetPreExtrapolation();
    const int32_t preCount = kernel->GetPreExtrapolationCount();
    const int32_t postMode = kernel->GetPostExtrapolation();
    const int32_t postCount = kernel->GetPostExtrapolationCount();
    // All four values must be read before the first setter runs, because each setter pushes the
    // curve's whole set into the kernel. If the file gave a count of 3 while the curve still holds
    // 0, this call puts 0 into the kernel, and the saved 3 restores it on the next line.
    SetBeforeExtrapolationMode(preMode);
    SetBeforeExtrapolationCount(preCount);
    SetAfterExtrapolationMode(postMode);
    SetAfterExtrapolationCount(postCount);
    return true;
}

bool FbxAnimCurve::Store(FbxFieldFile& file, bool legacyForm) const
{
    const KFCurve* kernel = GetKFCurve();
    if (kernel == nullptr) return false;
    // The legacy form differs only in the key version passed to the writer.
    return KFCurveFbxStore(*kernel, file, false, false, legacyForm ? kKFCurveKeyVersionArrays : kKFCurveKeyVersion);
}

// ---- curve with a kernel ----

FBX_IMPLEMENT_CLASS(FbxAnimCurveKFCurve, AnimCurveKFCurve);

FbxAnimCurveKFCurve::FbxAnimCurveKFCurve(FbxManager* manager, const char* name) : FbxAnimCurve(manager, name) {}

FbxAnimCurveKFCurve::~FbxAnimCurveKFCurve()
{
    KFCurveDestroy(mKernel);
    // The pointer is cleared after each release, so a Teardown followed by the destructor cannot
    // release the same kernel twice.
    mKernel = nullptr;
}

FbxObject& FbxAnimCurveKFCurve::Copy(const FbxObject& other)
{
    if (!IsSameClass(other)) return *this;
    FbxAnimCurveBase::Copy(other);
    const auto& curve = static_cast<const FbxAnimCurveKFCurve&>(other);
    // Kernel contents are copied only when both curves have one; otherwise just the base settings
    // carry over.
    if (mKernel != nullptr && curve.mKernel != nullptr) mKernel->CopyFrom(*curve.mKernel, true);
    return *this;
}

void FbxAnimCurveKFCurve::ConstructProperties(const FbxObject* cloneSource)
{
    FbxAnimCurve::ConstructProperties(cloneSource);
    // The kernel is made here and not in the constructor, and one that already exists is kept.
    // Methods can therefore meet a null kernel before this step, after Teardown or after
    // ReleaseKernel.
    if (mKernel == nullptr) mKernel = KFCurveCreate();
}

void FbxAnimCurveKFCurve::Teardown(bool recursive)
{
    // The kernel goes first, while the base part of the object is still intact.
    KFCurveDestroy(mKernel);
    mKernel = nullptr;
    FbxAnimCurve::Teardown(recursive);
}

void FbxAnimCurveKFCurve::UpdateExtrapolation()
{
    // Without a kernel the settings simply stay in the base fields.
    if (mKernel == nullptr) return;
    mKernel->SetPreExtrapolation(GetBeforeExtrapolationMode());
    mKernel->SetPreExtrapolationCount(GetBeforeExtrapolationCount());
    mKernel->SetPostExtrapolation(GetAfterExtrapolationMode());
    mKernel->SetPostExtrapolationCount(GetAfterExtrapolationCount());
}

void FbxAnimCurveKFCurve::AdoptKernel(KFCurve* kernel)
{
    // Adopting the kernel already held must do nothing, or the next line would destroy the one
    // about to be kept.
    if (kernel == mKernel) return;
    KFCurveDestroy(mKernel);
    // The curve owns the kernel from here on and will destroy it; passing null leaves the curve
    // without one.
    mKernel = kernel;
}

KFCurve* FbxAnimCurveKFCurve::ReleaseKernel()
{
    // Ownership moves to the caller, who must destroy the kernel; the curve then reports no keys.
    KFCurve* kernel = mKernel;
    mKernel = nullptr;
    return kernel;
}

bool FbxAnimCurveKFCurve::HasKey(int32_t index) const
{
    // This is the guard for the indexed calls below: with 3 keys it accepts 0, 1 and 2. It also
    // covers a null kernel, so code behind it may use mKernel directly.
    return mKernel != nullptr && index >= 0 && index < mKernel->KeyGetCount();
}

void FbxAnimCurveKFCurve::KeyModifyBegin()
{
    if (mKernel != nullptr) mKernel->KeyModifyBegin();
}

void FbxAnimCurveKFCurve::KeyModifyEnd()
{
    if (mKernel != nullptr) mKernel->KeyModifyEnd();
}

void FbxAnimCurveKFCurve::KeyClear()
{
    if (mKernel != nullptr) mKernel->KeyClear();
}

int32_t FbxAnimCurveKFCurve::KeyGetCount() const { return mKernel != nullptr ? mKernel->KeyGetCount() : 0; }

bool FbxAnimCurveKFCurve::ResizeKeyBuffer(int32_t count)
{
    if (mKernel == nullptr || count < 0) return false;
    mKernel->KeyPrepare(count, false);
    return true;
}

int32_t FbxAnimCurveKFCurve::KeyAdd(FbxTickTime time, const FbxAnimCurveKey& key, int32_t* last)
{
    if (mKernel == nullptr) return -1;
    KFCurveKeyData data;
    if (const FbxAnimKeyData* held = key.GetData()) data = *held;
    // The time argument wins over any time stored in the key. A key without a body adds default
    // key data at that time.
    data.time = time.Get();
    return mKernel->KeyAdd(time.Get(), data, last);
}

int32_t FbxAnimCurveKFCurve::KeyAdd(FbxTickTime time, int32_t* last)
{
    // The new key takes the value the kernel finds at that time, so a caller wanting another value
    // sets it afterwards through the returned index.
    return mKernel != nullptr ? mKernel->KeyAddAtCurrentValue(time.Get(), last) : -1;
}

bool FbxAnimCurveKFCurve::KeySet(int32_t index, const FbxAnimCurveKey& key)
{
    if (!HasKey(index)) return false;
    KFCurveKeyData data;
    if (const FbxAnimKeyData* held = key.GetData()) data = *held;
    // Unlike KeyAdd, the time comes from the key handle itself.
    data.time = key.GetTime().Get();
    return mKernel->KeySet(index, data);
}

bool FbxAnimCurveKFCurve::KeySet(int32_t index, FbxTickTime time, float value, uint32_t interpolation,
                                 uint32_t tangentMode, float data0, float data1, uint32_t weightedMode, float weight0,
                                 float weight1, float velocity0, float velocity1)
{
    if (!HasKey(index)) return false;
    mKernel->KeySetParts(index, time.Get(), value, interpolation, tangentMode, data0, data1, weightedMode, weight0,
                         weight1, velocity0, velocity1);
    return true;
}

bool FbxAnimCurveKFCurve::KeySetTCB(int32_t index, FbxTickTime time, float value, float tension, float continuity,
                                    float bias)
{
    if (!HasKey(index)) return false;
    mKernel->KeySetTCB(index, time.Get(), value, tension, continuity, bias);
    return true;
}

bool FbxAnimCurveKFCurve::KeyRemove(int32_t index) { return HasKey(index) && mKernel->KeyRemove(index); }

bool FbxAnimCurveKFCurve::KeyRemove(int32_t start, int32_t end)
{
    // Both ends are inclusive and both must exist; a reversed range is refused before anything is
    // removed.
    if (start > end || !HasKey(start) || !HasKey(end)) return false;
    mKernel->KeyModifyBegin();
    bool removed = true;
    // Removal runs from the end down, so the indices still to go do not shift: for 2 to 4 it
    // removes 4, 3, then 2. KeyRemove stands before the "&&", so one failure does not stop the
    // rest.
    for (int32_t index = end; index >= start; --index) removed = mKernel->KeyRemove(index) && removed;
    mKernel->KeyModifyEnd();
    return removed;
}

double FbxAnimCurveKFCurve::KeyFind(FbxTickTime time, int32_t* last) const
{
    // A result of -1 stands for a curve without a kernel.
    return mKernel != nullptr ? mKernel->KeyFind(time.Get(), last) : -1.0;
}

FbxAnimCurveKey FbxAnimCurveKFCurve::KeyGet(int32_t index) const
{
    FbxAnimCurveKey key;
    // A bad index gives a freshly made key, which cannot be told from a real one by its type, so
    // check the count first.
    if (!HasKey(index)) return key;
    const KFCurveKeyData data = mKernel->KeyGet(index);
    if (FbxAnimKeyData* held = key.GetData()) *held = data;
    // Copying the data fills only the body, so SetTime is needed to bring the handle's own time in
    // line. It also keeps the time when there is no body.
    key.SetTime(FbxTickTime(data.time));
    return key;
}

float FbxAnimCurveKFCurve::KeyGetValue(int32_t index) const
{
    return HasKey(index) ? mKernel->KeyGetValue(index) : 0.0f;
}

bool FbxAnimCurveKFCurve::KeySetValue(int32_t index, float value)
{
    if (!HasKey(index)) return false;
    mKernel->KeySetValue(index, value);
    return true;
}

bool FbxAnimCurveKFCurve::KeyIncValue(int32_t index, float delta)
{
    // Reads the value and writes back the sum, so 2.0 with a delta of 0.5 becomes 2.5;
    // KeyMultValue does the same with a factor.
    return HasKey(index) && KeySetValue(index, mKernel->KeyGetValue(index) + delta);
}

bool FbxAnimCurveKFCurve::KeyMultValue(int32_t index, float factor)
{
    return HasKey(index) && KeySetValue(index, mKernel->KeyGetValue(index) * factor);
}

bool FbxAnimCurveKFCurve::KeyMultDerivative(int32_t index, float factor)
{
    if (!HasKey(index)) return false;
    mKernel->KeyMultDerivative(index, factor);
    return true;
}

FbxTickTime FbxAnimCurveKFCurve::KeyGetTime(int32_t index) const
{
    // A bad index gives time 0, which a real key may also have.
    return FbxTickTime(HasKey(index) ? mKernel->KeyGetTime(index) : 0);
}

bool FbxAnimCurveKFCurve::KeySetTime(int32_t index, FbxTickTime time)
{
    if (!HasKey(index)) return false;
    mKernel->KeySetTime(index, time.Get());
    return true;
}

uint32_t FbxAnimCurveKFCurve::KeyGetInterpolation(int32_t index) const
{
    return HasKey(index) ? mKernel->KeyGetInterpolation(index) : kKFCurveInterpolationCubic;
}

bool FbxAnimCurveKFCurve::KeySetInterpolation(int32_t index, uint32_t interpolation)
{
    if (!HasKey(index)) return false;
    mKernel->KeySetInterpolation(index, interpolation);
    return true;
}

bool FbxAnimCurveKFCurve::KeyGetConstantMode(int32_t index) const
{
    // Tests a single flag bit, so the other flags of the key do not affect the answer.
    return HasKey(index) && (mKernel->KeyGetFlags(index) & kKFCurveConstantNext) != 0;
}

bool FbxAnimCurveKFCurve::KeySetConstantMode(int32_t index, bool set)
{
    if (!HasKey(index)) return false;
    mKernel->KeySetConstantMode(index, set);
    return true;
}

uint32_t FbxAnimCurveKFCurve::KeyGetTangentMode(int32_t index, bool includeOverrides) const
{
    return HasKey(index) ? mKernel->KeyGetTangentMode(index, includeOverrides) : 0;
}

bool FbxAnimCurveKFCurve::KeySetTangentMode(int32_t index, uint32_t mode)
{
    if (!HasKey(index)) return false;
    mKernel->KeySetTangentMode(index, mode);
    return true;
}

float FbxAnimCurveKFCurve::KeyGetLeftDerivative(int32_t index)
{
    // The fallback of 0 is also a valid slope, so it does not signal a bad index; the setters do,
    // by returning false.
    return HasKey(index) ? mKernel->KeyGetLeftDerivative(index) : 0.0f;
}

bool FbxAnimCurveKFCurve::KeySetLeftDerivative(int32_t index, float value)
{
    if (!HasKey(index)) return false;
    mKernel->KeySetLeftDerivative(index, value);
    return true;
}

float FbxAnimCurveKFCurve::KeyGetRightDerivative(int32_t index)
{
    return HasKey(index) ? mKernel->KeyGetRightDerivative(index) : 0.0f;
}

bool FbxAnimCurveKFCurve::KeySetRightDerivative(int32_t index, float value)
{
    if (!HasKey(index)) return false;
    mKernel->KeySetRightDerivative(index, value);
    return true;
}

float FbxAnimCurveKFCurve::KeyGetLeftTangentWeight(int32_t index) const
{
    return HasKey(index) ? mKernel->KeyGetLeftWeight(index) : 0.0f;
}

float FbxAnimCurveKFCurve::KeyGetRightTangentWeight(int32_t index) const
{
    return HasKey(index) ? mKernel->KeyGetRightWeight(index) : 0.0f;
}

bool FbxAnimCurveKFCurve::KeySetLeftTangentWeight(int32_t index, float weight)
{
    if (!HasKey(index)) return false;
    mKernel->KeySetLeftWeight(index, weight);
    return true;
}

bool FbxAnimCurveKFCurve::KeySetRightTangentWeight(int32_t index, float weight)
{
    if (!HasKey(index)) return false;
    mKernel->KeySetRightWeight(index, weight);
    return true;
}

float FbxAnimCurveKFCurve::Evaluate(FbxTickTime time, int32_t* last)
{
    return mKernel != nullptr ? mKernel->Evaluate(time.Get(), last) : 0.0f;
}

float FbxAnimCurveKFCurve::EvaluateIndex(double index)
{
    // The index is a double and is not checked against the key count here; only a missing kernel
    // is handled.
    return mKernel != nullptr ? mKernel->EvaluateIndex(index) : 0.0f;
}

float FbxAnimCurveKFCurve::EvaluateLeftDerivative(FbxTickTime time, int32_t* last)
{
    return mKernel != nullptr ? mKernel->EvaluateLeftDerivative(time.Get(), last) : 0.0f;
}

float FbxAnimCurveKFCurve::EvaluateRightDerivative(FbxTickTime time, int32_t* last)
{
    return mKernel != nullptr ? mKernel->EvaluateRightDerivative(time.Get(), last) : 0.0f;
}

bool FbxAnimCurveKFCurve::GetTimeInterval(FbxTickTimeSpan& span) const
{
    const int32_t count = KeyGetCount();
    // One key spans no interval, so the caller's span is left untouched. The test also covers a
    // null kernel, for which the count is 0.
    if (count < 2) return false;
    span.Set(FbxTickTime(mKernel->KeyGetTime(0)), FbxTickTime(mKernel->KeyGetTime(count - 1)));
    return true;
}

float FbxAnimCurveKFCurve::GetDefaultValue() const { return mKernel != nullptr ? mKernel->GetDefaultValue() : 0.0f; }

void FbxAnimCurveKFCurve::SetDefaultValue(float value)
{
    if (mKernel != nullptr) mKernel->SetDefaultValue(value);
}

bool FbxAnimCurveKFCurve::CopyCurve(const FbxAnimCurve& other, bool withKeys)
{
    // Copying a curve onto itself is refused, since the path below would clear the keys before
    // reading them.
    if (&other == this || mKernel == nullptr) return false;
    if (const KFCurve* source = other.GetKFCurve()) {
        mKernel->CopyFrom(*source, withKeys);
    } else {
        // A curve without kernel hands its keys over one by one.
        mKernel->KeyModifyBegin();
        mKernel->KeyClear();
        mKernel->SetDefaultValue(other.GetDefaultValue());
        // With withKeys false the old keys are still cleared, and only the default value and the
        // extrapolation come across.
        const int32_t count = withKeys ? other.KeyGetCount() : 0;
        // The time is passed separately because KeyAdd uses its argument and not the key's own
        // time.
        for (int32_t i = 0; i < count; ++i) KeyAdd(other.KeyGetTime(i), other.KeyGet(i));
        mKernel->KeyModifyEnd();
    }
    // These setters read from the other curve, which they do not change, so their order does not
    // matter here as it does in ReadKeys.
    SetBeforeExtrapolationMode(other.GetBeforeExtrapolationMode());
    SetBeforeExtrapolationCount(other.GetBeforeExtrapolationCount());
    SetAfterExtrapolationMode(other.GetAfterExtrapolationMode());
    SetAfterExtrapolationCount(other.GetAfterExtrapolationCount());
    return true;
}

} // namespace Tessarine::fbx
