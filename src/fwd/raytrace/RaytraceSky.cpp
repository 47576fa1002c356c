/*
 * Finds the environment cube that rays should see when they leave the scene and hands it to an
 * effect. FindLinkedSky yields a cube and a matrix, and BindRaytraceSky turns them into shader
 * parameters, falling back to the placeholder cube its caller made with CreateEmptyCube.
 */
#include "fwd/raytrace/RaytraceSky.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/TextureArray.h"
#include "fwd/raytrace/SkyLightSources.h"
#include "fwd/render/BaseShader.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Fwd {

RaytraceSky FindLinkedSky(Scenegraph::NodeInput& input)
{
    RaytraceSky sky;
    // Walks from the newest link to the oldest and stops at the first usable cube; links of other
    // kinds, or sources without a cube yet, are passed over. The test before the decrement keeps
    // the unsigned index from wrapping when there are no links.
    for (uint32_t i = input.GetNumLinks(); i-- > 0;) {
        auto* source = dynamic_cast<EnvironmentCubeSource*>(input.GetNode(i));
        D3D11::TextureArray* cube = source ? source->GetEnvironmentCubeArray() : nullptr;
        if (!cube) continue;
        Core::Matrix44 rotation = source->GetEnvironmentCubeWorldMatrix();
        sky.cube = cube;
        // The translation sits in row 3. It is cleared before inverting, since a direction must
        // turn with the sky box but not shift with its position.
        rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
        sky.worldToCube = Core::MatrixInverse(nullptr, rotation);
        break;
    }
    return sky;
}

void BindRaytraceSky(BaseShader* effect, const RaytraceSky& sky, float brightness, D3D11::TextureArray* empty)
{
    if (!effect) return;
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SKYBOXCUBEMAP"))
        p->SetTextureArray(sky.cube ? sky.cube : empty);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SKYBOXWORLDTOCUBE")) p->SetMatrix(sky.worldToCube);
    // Each semantic is optional, so an effect may declare just some of them. Brightness is forced
    // to 0 without a cube, whatever the caller passed.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("ENVMAPBRIGHTNESS"))
        p->SetFloat(sky.cube ? brightness : 0.0f);
}

Core::Ref<D3D11::TextureArray> CreateEmptyCube()
{
    Core::Ref<D3D11::TextureArray> cube;
    if (!D3D11::RenderDevice::GetInstance()) return cube;
    const uint8_t black[6 * 4] = {};
    Platform::Gpu::Texture2DDesc desc;
    desc.Width = desc.Height = 1;
    desc.ArraySize = 6;
    desc.Format = Platform::Gpu::FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = Platform::Gpu::BIND_SHADER_RESOURCE;
    cube.Reset(new D3D11::TextureArray());
    // A failed creation also returns null, so callers must expect that even when a device exists.
    if (!cube->CreateFromDesc(desc, black, 4, Platform::Gpu::FORMAT_R8G8B8A8_UNORM)) cube.Reset();
    return cube;
}

} // namespace Tessarine::Fwd
