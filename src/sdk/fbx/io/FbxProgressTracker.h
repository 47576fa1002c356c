#pragma once
// FbxProgressTracker: the progress of an import or export. The reader or writer advances it once per object with
// the object's name; the application sees the percentage and the last status text, and may stop the work by
// answering false from its callback, after which the tracker is cancelled and further advances change nothing.
// The state is guarded by a spin lock, so the application may read it from another thread; the callback runs on
// the advancing thread, outside the lock.

#include "sdk/fbx/core/FbxSync.h"
#include "sdk/fbx/core/FbxText.h"

namespace Tessarine::fbx {

// Called with the user value, the percentage (0 to 100) and the status text; false asks the work to stop.
using FbxProgressCallback = bool (*)(void* userValue, float percentage, const char* status);

class FbxProgressTracker {
public:
    FbxProgressTracker() = default;
    FbxProgressTracker(const FbxProgressTracker&) = delete;
    FbxProgressTracker& operator=(const FbxProgressTracker&) = delete;

    // The amount that makes 100 percent; negative (or NaN) counts as 0. The value is clamped to it.
    void SetTotal(float total);
    float GetTotal() const;
    // Back to 0 and not cancelled, with the status text; the callback hears 0 percent.
    void Start(const char* status = nullptr);
    // To the total, with the status text; the callback hears 100 percent.
    void Finish(const char* status = nullptr);
    // Unless cancelled: adds the amount (the value stays within 0 .. total), stores the status text and calls the
    // callback.
    void Advance(float amount, const char* status = nullptr);

    float GetValue() const;
    // value / total x 100 (0 while the total is 0, 100 once finished); the status text too when asked.
    float GetPercentage(FbxText* status = nullptr) const;
    bool IsCancelled() const;

    // Null removes the callback.
    void SetCallback(FbxProgressCallback callback, void* userValue = nullptr);

private:
    // Calls the callback (when set) with the state as it is; a false answer cancels.
    void Report();
    float PercentageLocked() const;

    mutable FbxSpinLock mLock;
    float mTotal = 0.0f;
    float mValue = 0.0f;
    bool mFinished = false;
    bool mCancelled = false;
    FbxText mStatus;
    FbxProgressCallback mCallback = nullptr;
    void* mUserValue = nullptr;
};

} // namespace Tessarine::fbx
