#pragma once
// Setters of one record's shader variables for the nodes' per-frame
// parameter passes: each sets the variable of the record's slot and does
// nothing when the compiled effect lacks it.

#include "core/math/Matrix44.h"
#include "d3d11/ShaderParam.h"
#include "fwd/meshingbase/ProceduralShaderGenerator.h"

namespace Tessarine::Fwd::MeshingRecordValues {

using Slot = MeshingNodeRecord::Slot;

inline void SetMatrix(const MeshingNodeRecord& record, Slot slot, const Core::Matrix44& value)
{
    if (D3D11::ShaderParam* p = record.Param(slot)) p->SetMatrix(value);
}
inline void SetFloat(const MeshingNodeRecord& record, Slot slot, float value)
{
    if (D3D11::ShaderParam* p = record.Param(slot)) p->SetFloat(value);
}
inline void SetFloat4(const MeshingNodeRecord& record, Slot slot, const float* value)
{
    if (D3D11::ShaderParam* p = record.Param(slot)) p->SetFloat4(value);
}
inline void SetUInt(const MeshingNodeRecord& record, Slot slot, uint32_t value)
{
    if (D3D11::ShaderParam* p = record.Param(slot)) p->SetUInt(value);
}
inline void SetVolume(const MeshingNodeRecord& record, Slot slot, D3D11::VolumeTexture* value)
{
    if (D3D11::ShaderParam* p = record.Param(slot)) p->SetVolumeTexture(value);
}
inline void SetTexture(const MeshingNodeRecord& record, Slot slot, D3D11::Texture* value)
{
    if (D3D11::ShaderParam* p = record.Param(slot)) p->SetTexture(value);
}
inline void SetBuffer(const MeshingNodeRecord& record, Slot slot, D3D11::StructuredBuffer* value)
{
    if (D3D11::ShaderParam* p = record.Param(slot)) p->SetStructuredBuffer(value);
}
// (s, s, s, s) with s the node's uniform scale.
inline void SetUniformScale(const MeshingNodeRecord& record, Slot slot, const Core::Matrix44& world)
{
    const float s = ProceduralShaderGenerator::UniformScale(world);
    const float scales[4] = {s, s, s, s};
    SetFloat4(record, slot, scales);
}
// The axis scales, then the uniform scale.
inline void SetAxisScales(const MeshingNodeRecord& record, Slot slot, const Core::Matrix44& world)
{
    float scales[4];
    ProceduralShaderGenerator::AxisScales(world, scales);
    SetFloat4(record, slot, scales);
}

} // namespace Tessarine::Fwd::MeshingRecordValues
