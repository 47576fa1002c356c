#include "fwd/cloners/CloneHelpers.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"

namespace Tessarine::Fwd {

CloneHelpers::CloneHelpers() = default;

CloneHelpers::~CloneHelpers() = default;

D3D11::DrawIndirectArgumentBuffer* CloneHelpers::GetDispatchArguments(D3D11::StructuredBuffer* countBuffer)
{
    if (!countBuffer) return nullptr;
    if (!m_generateDrawCall) m_generateDrawCall.Reset(new D3D11::GenerateDrawCall());
    if (!m_effectorArguments) {
        Core::Ref<D3D11::DrawIndirectArgumentBuffer> arguments(new D3D11::DrawIndirectArgumentBuffer());
        if (!arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) return nullptr;
        m_effectorArguments = std::move(arguments);
    }
    m_generateDrawCall->GenerateDispatch(m_effectorArguments.Get(), countBuffer, 0, kGroupSize, kMaxDispatchRecords);
    return m_effectorArguments.Get();
}

} // namespace Tessarine::Fwd
