#pragma once
// The property names, widgets and resource kinds several geometry types of
// this folder share, defined once: the folder's sources compile in shared
// batches, where two file-local copies of one name break the build whenever
// the batch borders move.

#include "fwdfx/shading/FwdGlobalMaterialNode.h"
#include "fxbase/application/PropertyRequest.h"

#include <cstdint>

namespace Tessarine::FwdFX::GeometryNames {

inline constexpr const char* kAttributes = "Attributes";
inline constexpr const char* kRendering = "Rendering";
inline constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
inline constexpr int32_t kNumber = FXBase::PropertyRequest::WIDGET_NUMBER;
// What an "Uber Shader" property accepts: the global material's shader.
inline constexpr const char* kUberShaderTypes[] = {FwdGlobalMaterialNode::kUberShaderResourceType, nullptr};

} // namespace Tessarine::FwdFX::GeometryNames
