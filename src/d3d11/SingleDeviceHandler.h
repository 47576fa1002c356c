#pragma once
// The process-wide single instance of a device handler that follows the
// render device: construction registers the handler with the device and
// makes it the instance, logging "m_instance == 0" when it replaces another;
// destruction unregisters it and clears the instance only when it is still
// this handler ("m_instance == this" is logged otherwise, and the other
// handler stays the instance). Loss and reset need nothing of the handlers.
// A missing device is said by the handlers through the table of notices
// (core/system/NotAvailableNotice.h), once a process.

#include "core/renderer/RenderDeviceListener.h"
#include "core/system/LogMessage.h"
#include "d3d11/DeviceAccess.h"

namespace Tessarine::D3D11 {

template <class Handler>
class SingleDeviceHandler : public Core::RenderDeviceListener {
public:
    static SingleDeviceHandler* m_instance;

    // The handler, or null while none exists.
    static Handler* GetInstance() { return static_cast<Handler*>(m_instance); }

    SingleDeviceHandler(const SingleDeviceHandler&) = delete;
    SingleDeviceHandler& operator=(const SingleDeviceHandler&) = delete;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

protected:
    explicit SingleDeviceHandler(const char* source) : m_source(source)
    {
        if (m_instance) TESS_LOG(2, m_source, "m_instance == 0") << "";
        AddDeviceListener(this);
        m_instance = this;
    }

    ~SingleDeviceHandler() override
    {
        if (m_instance != this) TESS_LOG(2, m_source, "m_instance == this") << "";
        RemoveDeviceListener(this);
        if (m_instance == this) m_instance = nullptr;
    }

    const char* m_source;
};

template <class Handler>
SingleDeviceHandler<Handler>* SingleDeviceHandler<Handler>::m_instance = nullptr;

} // namespace Tessarine::D3D11
