/*
 * Counts work done against a total and turns it into a percentage. Start, Finish and Advance first
 * update the state under the spin lock and then call Report, which takes the lock anew to copy
 * what the callback needs. Another thread may change the state between the two, so the callback
 * hears the state of that moment.
 */
#include "sdk/fbx/io/FbxProgressTracker.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::fbx {

namespace {

// Holds the spin lock for a scope.
class ProgressLockScope {
public:
    explicit ProgressLockScope(FbxSpinLock& lock) : mLock(lock) { mLock.Acquire(); }
    ~ProgressLockScope() { mLock.Release(); }
    ProgressLockScope(const ProgressLockScope&) = delete;
    ProgressLockScope& operator=(const ProgressLockScope&) = delete;

private:
    FbxSpinLock& mLock;
};

} // namespace

void FbxProgressTracker::SetTotal(float total)
{
    ProgressLockScope scope(mLock);
    mTotal = total > 0.0f ? total : 0.0f;
    mValue = std::min(mValue, mTotal);
    // A larger total reopens finished work: after Finish at total 10, SetTotal(20) leaves the
    // value at 10 and the percentage falls from 100 to 50.
    if (mValue < mTotal) mFinished = false;
}

float FbxProgressTracker::GetTotal() const
{
    ProgressLockScope scope(mLock);
    return mTotal;
}

void FbxProgressTracker::Start(const char* status)
{
    {
        ProgressLockScope scope(mLock);
        mValue = 0.0f;
        mFinished = false;
        mCancelled = false;
        mStatus = status ? status : "";
    }
    Report();
}

void FbxProgressTracker::Finish(const char* status)
{
    {
        ProgressLockScope scope(mLock);
        mValue = mTotal;
        mFinished = true;
        mStatus = status ? status : "";
    }
    Report();
}

void FbxProgressTracker::Advance(float amount, const char* status)
{
    {
        ProgressLockScope scope(mLock);
        // Leaves the status text as it was and skips the callback too; Start lifts the cancel.
        if (mCancelled) return;
        // NaN adds nothing; the sum stays within 0 .. total.
        if (!std::isnan(amount)) mValue = std::clamp(mValue + amount, 0.0f, mTotal);
        mStatus = status ? status : "";
    }
    Report();
}

float FbxProgressTracker::GetValue() const
{
    ProgressLockScope scope(mLock);
    return mValue;
}

float FbxProgressTracker::PercentageLocked() const
{
    // Tested before the total, so that finished work with total 0 gives 100 and not 0.
    if (mFinished) return 100.0f;
    if (!(mTotal > 0.0f)) return 0.0f;
    return std::clamp(mValue / mTotal * 100.0f, 0.0f, 100.0f);
}

float FbxProgressTracker::GetPercentage(FbxText* status) const
{
    ProgressLockScope scope(mLock);
    if (status) *status = mStatus;
    return PercentageLocked();
}

bool FbxProgressTracker::IsCancelled() const
{
    ProgressLockScope scope(mLock);
    return mCancelled;
}

void FbxProgressTracker::SetCallback(FbxProgressCallback callback, void* userValue)
{
    ProgressLockScope scope(mLock);
    mCallback = callback;
    mUserValue = userValue;
}

void FbxProgressTracker::Report()
{
    FbxProgressCallback callback;
    void* userValue;
    float percentage;
    FbxText status;
    {
        ProgressLockScope scope(mLock);
        callback = mCallback;
        if (!callback) return;
        userValue = mUserValue;
        percentage = PercentageLocked();
        status = mStatus;
    }
    // The local text keeps the characters valid during the call, even when another thread replaces
    // mStatus meanwhile.
    if (callback(userValue, percentage, status.GetChars())) return;
    ProgressLockScope scope(mLock);
    mCancelled = true;
}

} // namespace Tessarine::fbx
