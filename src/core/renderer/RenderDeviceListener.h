#pragma once
// The interface of every object that follows the render device through
// device loss, device reset and the end of each frame. The base registers
// nothing: a listener adds itself to the device (AddListener), as a rule in
// its constructor, and removes itself (RemoveListener) before it dies.

namespace Tessarine::Core {

class RenderDeviceListener {
public:
    virtual ~RenderDeviceListener() = default;
    // Told when the device is lost; false stops the broadcast.
    virtual bool OnLostDevice() = 0;
    // Told after the device has been reset; false stops the broadcast.
    virtual bool OnResetDevice() = 0;
    // Told once at the end of every frame.
    virtual void OnEndFrame() {}
};

} // namespace Tessarine::Core
