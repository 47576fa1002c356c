#pragma once
// A head-mounted display as the engine above the device layer sees it:
// tracking, eye matrices and projections, an overlay layer, and the tracked
// devices (records 0 and 1 the left and right hand controllers, 10 the
// remote).

#include "core/math/Matrix44.h"
#include "core/system/RefCounter.h"

#include <cstdint>
#include <string>

namespace Tessarine::Core {

class BaseTexture;
struct Colour;
struct Vector2;

struct BaseHMDDeviceRecord {
    Matrix44 m_pose;
    uint32_t m_buttons = 0;
    uint32_t m_reserved = 0;
    float m_indexTrigger = 0.0f;
    float m_handTrigger = 0.0f;
    float m_thumbstickX = 0.0f;
    float m_thumbstickY = 0.0f;
    // The same four without dead zone.
    float m_indexTriggerRaw = 0.0f;
    float m_handTriggerRaw = 0.0f;
    float m_thumbstickXRaw = 0.0f;
    float m_thumbstickYRaw = 0.0f;
    uint32_t m_moved = 0;
    // Non-zero while the device is connected and tracked.
    uint32_t m_active = 0;
};

class BaseHMD : public RefCounter {
public:
    static constexpr int kDeviceRecordCount = 11;

    BaseHMD() = default;
    // Releases the held object.
    ~BaseHMD() override;

    virtual bool Update() = 0;
    virtual bool UpdateSessionStatus();
    virtual Matrix44 GetEyeMatrix(int32_t eye) = 0;
    virtual Matrix44 GetProjection(int32_t eye, float zNear, float zFar) = 0;
    virtual void SetTrackingOrigin(int32_t mode);
    virtual void ClearOverlay();
    virtual void CommitOverlay();
    virtual void DrawOverlayTexture(BaseTexture* texture, const Vector2& position, const Vector2& size,
                                    const Colour& tint, float angle);
    virtual void DrawOverlayQuad(const Vector2& offset, const Vector2& scale, const Colour& colour);
    virtual void DrawOverlayRect(const Vector2& cornerA, const Vector2& cornerB, const Colour& colour);

    // The sums divided by the count (the sums themselves while it is 0).
    void GetAverageHeadPosition(float& x, float& y, float& z) const;
    // Keeps the average as the only sample.
    void ResetHeadPositionAverage();

    // The tracked device's record, null for an id outside 0 to 10.
    const BaseHMDDeviceRecord* GetControllerRecord(int32_t id) const
    {
        return id >= 0 && id < kDeviceRecordCount ? &m_devices[id] : nullptr;
    }
    // The headset itself is there (worn or not).
    bool IsPresent() const { return m_present; }
    // The headset's own buttons; bit 0 select.
    uint32_t GetButtonBits() const { return m_buttonBits; }

protected:
    RefCounter* m_object = nullptr;
    std::string m_deviceName;
    uint32_t m_eyeWidth = 0;
    uint32_t m_eyeHeight = 0;
    uint32_t m_renderTargetWidth = 0;
    uint32_t m_renderTargetHeight = 0;
    uint32_t m_reserved1 = 0;
    uint32_t m_reserved2 = 1;
    uint32_t m_audioDeviceId = 0;
    bool m_mounted = false;
    bool m_shouldQuit = false;
    bool m_visible = true;
    float m_headPositionSumX = 0.0f;
    float m_headPositionSumY = 0.0f;
    float m_headPositionSumZ = 0.0f;
    uint32_t m_headPositionCount = 0;
    uint32_t m_updateCounter = 0;
    BaseHMDDeviceRecord m_devices[kDeviceRecordCount];
    bool m_present = false;
    uint32_t m_buttonBits = 0;
};

} // namespace Tessarine::Core
