#pragma once
// How a surface's material parameters reach the sub-material it is drawn
// with, as the object node shades its own surfaces (and the multi-material
// select and the primitives shade theirs).

namespace Tessarine::TessarineResource {
class MaterialParameters;
class SubMaterial;
} // namespace Tessarine::TessarineResource

namespace Tessarine::Fwd {

class RenderContext;

// The textures of the nodes linked to the parameters' texture inputs (the
// last yielding link of each wins; none: the input's fallback).
void UpdateMaterialTextureInputs(TessarineResource::MaterialParameters& parameters);
// The parameters into the sub-material's current state, the state's texture
// references following the textures it now holds.
void FillSubMaterialState(const TessarineResource::MaterialParameters& parameters,
                          TessarineResource::SubMaterial& subMaterial, RenderContext* context, bool allTextures);

} // namespace Tessarine::Fwd
