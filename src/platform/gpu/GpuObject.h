#pragma once
// Reference-counted base of every object of the GPU layer. A new object holds
// one reference; Release returns the references left and destroys the object
// at zero. Objects made by a device keep a plain pointer to it: release every
// object before the device.

#include <cstdint>

namespace Tessarine::Platform::Gpu {

class Device;

class GpuObject {
public:
    GpuObject(const GpuObject&) = delete;
    GpuObject& operator=(const GpuObject&) = delete;

    uint32_t AddRef() { return ++m_refCount; }
    uint32_t Release();

protected:
    GpuObject() = default;
    virtual ~GpuObject() = default;

private:
    uint32_t m_refCount = 1;
};

class DeviceChild : public GpuObject {
public:
    // Adds a reference to the device, as Direct3D does.
    void GetDevice(Device** device) const;
    Device* GetDeviceNoRef() const { return m_device; }
    // A number no other object of the process shares.
    uint64_t GetSerial() const { return m_serial; }

protected:
    explicit DeviceChild(Device* device);
    ~DeviceChild() override;

    // Null once the device is gone: a child released after its device is
    // orphaned by the device's destructor and never reaches it again.
    Device* m_device;
    uint64_t m_serial;
    // The worker batch that last used the object (its serial; 0 for none),
    // so that the immediate context waits for that batch before it uses the
    // object itself.
    uint64_t m_workerBatch = 0;

private:
    friend class Device;
    friend class Context;
    DeviceChild* m_previousChild = nullptr;
    DeviceChild* m_nextChild = nullptr;
};

// Adds a reference and stores the pointer, releasing what the slot held.
template <class T>
void AssignRef(T*& slot, T* value)
{
    if (slot == value) return;
    if (value) value->AddRef();
    if (slot) slot->Release();
    slot = value;
}

template <class T>
void SafeRelease(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

} // namespace Tessarine::Platform::Gpu
