/*
 * Destroys the shared state objects: each tells the device to forget it, and a sampler first frees
 * its GL object.
 */
#include "platform/gpu/StateObjects.h"

#include "platform/gpu/Device.h"
#include "platform/gpu/gl/GlFunctions.h"

namespace Tessarine::Platform::Gpu {

template <class Desc>
StateObject<Desc>::~StateObject()
{
    if (m_device) m_device->ForgetState(this);
}

// The header only declares the destructor, so every description type in use needs its
// instantiation here.
template class StateObject<BlendDesc>;
template class StateObject<DepthStencilDesc>;
template class StateObject<RasterizerDesc>;
template class StateObject<SamplerDesc>;

SamplerState::~SamplerState()
{
    if (!m_device) return; // orphaned: its GL names went with the device
    if (m_sampler) gl.DeleteSamplers(1, &m_sampler);
}

} // namespace Tessarine::Platform::Gpu
