// Material batches and the forward light buffer: equal materials share a
// batch (but not across textures: each batch names its texture's slice),
// indices stay inside the records the buffer holds, the uploaded
// records follow the upload rules, and lights beyond the limits are left
// out.

#include "FwdTestSupport.h"

#include "d3d11/TextureArray.h"

#include <cmath>
#include <cstring>

using namespace TessTest;

namespace {

// Checks what the render manager gathers on the CPU for its shaders and what arrives on the GPU.
// Batches go in through FindOrAddDrawCallBatch, which returns an index, and UploadDrawCallBatches
// writes them to a buffer that the tests read back record by record. UploadLights turns the
// context's light list into the light buffer and borrows a shadow array when one is needed.
// ResetFrame starts the batch tests from the default batch alone and gives borrowed textures back.
class MaterialBatchGpuTest : public FwdGpuFixture {};

TEST_F(MaterialBatchGpuTest, BatchesAreSharedAndEveryIndexHasAnUploadedRecord)
{
    m_manager->ResetFrame(); // the default batch at index 0
    Fwd::DrawCallBatch a;
    a.m_luminosity = 0.5f;
    a.m_specularity = 0.5f;
    a.m_density = -2.0f;
    a.m_lit = 1;
    a.m_rimLighting = 1;
    Fwd::DrawCallBatch sameButMoved = a;
    // The transform takes no part in the comparison of batches, so this batch is found as the
    // first one although it moved; its 7 must not reach the record.
    sameButMoved.m_proceduralTransform.m[3][0] = 7;
    sameButMoved.m_colour[0] = 1.00005f; // within the tolerance
    EXPECT_EQ(m_manager->FindOrAddDrawCallBatch(a), 1);
    EXPECT_EQ(m_manager->FindOrAddDrawCallBatch(sameButMoved), 1);
    int32_t last = 0;
    for (int i = 0; i < 300; ++i) {
        Fwd::DrawCallBatch b;
        // Steps of 0.001 are wider than the matching tolerance, so each pass of the loop asks for
        // a new batch.
        b.m_roughness = 0.001f * float(i + 1);
        last = m_manager->FindOrAddDrawCallBatch(b);
        ASSERT_LT(last, Fwd::RenderManager::kMaxMaterialRecords);
    }
    // The default batch, the shared one and 300 more exceed the 256 records, so the later requests
    // get the last index instead of one past the end.
    EXPECT_EQ(last, Fwd::RenderManager::kMaxMaterialRecords - 1);
    m_manager->UploadDrawCallBatches();

    using Record = Fwd::ShaderShared::MaterialProperties;
    const std::vector<uint8_t> bytes = ReadBuffer(m_manager->GetBatchBuffer()->GetBuffer());
    ASSERT_EQ(bytes.size(), size_t(Fwd::RenderManager::kMaxMaterialRecords) * sizeof(Record));
    std::vector<Record> records(Fwd::RenderManager::kMaxMaterialRecords);
    // The bytes are copied into real records, since a byte vector may not be read through a
    // pointer to another type.
    std::memcpy(records.data(), bytes.data(), bytes.size());
    EXPECT_FLOAT_EQ(records[0].m_luminosity, 1.0f);
    EXPECT_FLOAT_EQ(records[1].m_specularity, 0.25f); // squared
    EXPECT_FLOAT_EQ(records[1].m_density, 0.0f);      // at least 0
    EXPECT_EQ(records[1].m_flag, uint32_t(MATERIAL_FLAG_LIT | MATERIAL_FLAG_RIM_LIGHTING));
    // The record is read at [0][3] where the batch was set at [3][0]: the upload transposes the
    // matrix for the shader.
    EXPECT_FLOAT_EQ(records[1].m_proceduralTransform.m[0][3], 0.0f); // the first batch's transform is kept
    // The last record is a real batch, not zeros: an index clamped to it reads a material.
    EXPECT_FLOAT_EQ(records[255].m_roughness, 0.001f * 254);
    EXPECT_FLOAT_EQ(records[255].m_density, 1.0f);
}

TEST_F(MaterialBatchGpuTest, MaterialsOfOtherTexturesKeepTheirOwnBatchAndTextureSlice)
{
    m_manager->ResetFrame(); // the default batch at index 0, without a texture
    // Only the addresses serve as keys. Both values are 0, so a comparison by content would merge
    // the two.
    const int redTexture = 0, greenTexture = 0;
    Fwd::DrawCallBatch plain, red, green;
    red.m_textureKey = &redTexture;
    green.m_textureKey = &greenTexture;
    Fwd::DrawCallBatch redAgain = red;
    redAgain.m_colour[1] = 1.00005f; // within the tolerance
    // Even a default-constructed batch gets index 1, since the default batch at index 0 is not
    // shared.
    EXPECT_EQ(m_manager->FindOrAddDrawCallBatch(plain), 1);
    EXPECT_EQ(m_manager->FindOrAddDrawCallBatch(red), 2);
    EXPECT_EQ(m_manager->FindOrAddDrawCallBatch(green), 3);
    EXPECT_EQ(m_manager->FindOrAddDrawCallBatch(redAgain), 2);
    m_manager->UploadDrawCallBatches();
    // One slice a texture, in the order the batches first name them; the
    // untextured batches share the first.
    const int32_t slices[] = {0, 0, 1, 2};
    using Record = Fwd::ShaderShared::MaterialProperties;
    const std::vector<uint8_t> bytes = ReadBuffer(m_manager->GetBatchBuffer()->GetBuffer());
    ASSERT_GE(bytes.size(), std::size(slices) * sizeof(Record));
    // The slice is checked in the manager's batch as well as in the uploaded record, because the
    // shader sees only the second.
    for (size_t i = 0; i < std::size(slices); ++i) {
        EXPECT_EQ(m_manager->GetDrawCallBatch(int32_t(i)).m_textureIndex, slices[i]) << "batch " << i;
        Record record;
        std::memcpy(&record, bytes.data() + i * sizeof(Record), sizeof(Record));
        EXPECT_EQ(record.m_textureIndex, uint32_t(slices[i])) << "record " << i;
    }
    EXPECT_EQ(m_manager->GetDrawCallBatch(2).m_textureKey, &redTexture);
    EXPECT_EQ(m_manager->GetDrawCallBatch(3).m_textureKey, &greenTexture);
}

TEST_F(MaterialBatchGpuTest, LightBufferKeepsTheLimitsAndConvertsCones)
{
    Fwd::RenderContext& c = *m_context;
    c.BeginFrame();
    Tessarine::Scenegraph::LightRecord light;
    light.colour[0] = 1;
    light.kind = 0;
    // Five directional lights are offered and four fit; the fifth is dropped without disturbing
    // the lights after it.
    for (int i = 0; i < 5; ++i) c.m_lights.PushBack(light);
    // The same local record is changed and pushed again, so the later lights also carry the fields
    // set for the earlier ones.
    light.kind = 2;
    light.cone = 1.0f;
    light.innerCone = 0.5f;
    light.falloffMode = 1;
    c.m_lights.PushBack(light);
    light.kind = 4;
    light.colour[1] = 0.25f;
    c.m_lights.PushBack(light);
    c.m_lights.PushBack(light);
    m_manager->UploadLights(&c);
    const auto& b = m_manager->GetLightBuffer();
    EXPECT_EQ(b.m_numDirectionalLights, 4u);
    EXPECT_EQ(b.m_numSpotLights, 1u);
    EXPECT_EQ(b.m_numPointLights, 0u);
    // The light gives full opening angles while the shader compares cosines of half angles: a cone
    // of 1.0 becomes cos(0.5) and an inner cone of 0.5 becomes cos(0.25).
    EXPECT_FLOAT_EQ(b.m_spotLights[0].m_spotAngleOuter, std::cos(0.5f));
    EXPECT_FLOAT_EQ(b.m_spotLights[0].m_spotAngleInner, std::cos(0.25f));
    EXPECT_EQ(b.m_spotLights[0].m_flags, uint32_t(LIGHT_FLAG_INVERSE_SQUARE));
    // All bits set stands for no shadow map, as 0 is a valid slice.
    EXPECT_EQ(b.m_spotLights[0].m_shadowMapIndex, 0xFFFFFFFFu);
    // Lights of kind 4 are not stored one by one but added up: two of (1, 0.25) give (2, 0.5).
    EXPECT_FLOAT_EQ(b.m_ambientColour.x, 2.0f);
    EXPECT_FLOAT_EQ(b.m_ambientColour.y, 0.5f);
    EXPECT_EQ(m_manager->m_spotShadowArray, nullptr);
}

TEST_F(MaterialBatchGpuTest, ShadowingSpotLightsOfADeferredFrameGetSlicesOfTheShadowArray)
{
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    Fwd::RenderContext& c = *m_context;
    c.BeginFrame();
    Tessarine::Scenegraph::LightRecord light;
    light.kind = 2;
    // The light in the middle casts no shadow, so the slices must be numbered by shadowing lights
    // and not by position: lights 0 and 2 get slices 0 and 1.
    for (int shadows : {1, 0, 1}) {
        light.castsShadows = shadows;
        c.m_lights.PushBack(light);
    }
    // The deferred round comes first so that the forward round starts with an array already
    // borrowed and has to give it back.
    for (const bool deferred : {true, false}) {
        SCOPED_TRACE(deferred);
        m_manager->m_deferredShading = deferred;
        m_manager->UploadLights(&c);
        const auto& b = m_manager->GetLightBuffer();
        const uint32_t none = 0xFFFFFFFFu;
        EXPECT_EQ(b.m_spotLights[0].m_shadowMapIndex, deferred ? 0u : none);
        EXPECT_EQ(b.m_spotLights[1].m_shadowMapIndex, none);
        EXPECT_EQ(b.m_spotLights[2].m_shadowMapIndex, deferred ? 1u : none);
        if (deferred) {
            // The slot is written back to the context's light too, so the shadow pass and the
            // light buffer agree on it.
            EXPECT_EQ(c.m_lights[2].shadowSlot, 1);
            ASSERT_NE(m_manager->m_spotShadowArray, nullptr);
            // The array has its fixed 16 slices even though only two lights use it.
            EXPECT_EQ(m_manager->m_spotShadowArray->GetDesc().ArraySize, 16u);
        } else {
            EXPECT_EQ(m_manager->m_spotShadowArray, nullptr); // last frame's array went back
        }
    }
    m_manager->m_deferredShading = true;
    // An array is borrowed once more so that ResetFrame has something to return.
    m_manager->UploadLights(&c);
    m_manager->ResetFrame(); // nothing stays lent between frames
    int lent = 0;
    for (auto* entry : cache.GetTextureArrayList()) lent += entry->IsLocked();
    EXPECT_EQ(lent, 0);
    EXPECT_EQ(m_manager->m_spotShadowArray, nullptr);
}

TEST_F(MaterialBatchGpuTest, StateObjectsByIndex)
{
    // The flag swaps modes 1 and 2. Comparing pointers also shows that equal settings give the
    // same state object and not a new one.
    EXPECT_EQ(m_manager->GetRasterizerState(1, true), m_manager->GetRasterizerState(2, false));
    EXPECT_EQ(m_manager->GetRasterizerState(2, true), m_manager->GetRasterizerState(1, false));
    EXPECT_NE(m_manager->GetRasterizerState(1, false), m_manager->GetRasterizerState(2, false));
    EXPECT_EQ(m_manager->GetSamplerState(2, 3, 4), m_manager->GetSamplerState(2, 0, 1));
    EXPECT_NE(m_manager->GetSamplerState(0, 0, 0), nullptr);
    // Two indices may lead to one blend state: 25 gives the same object as 10.
    EXPECT_EQ(m_manager->GetBlendState(25), m_manager->GetBlendState(10));
    // llvmpipe renders float targets with 4 samples or more.
    EXPECT_GE(Fwd::RenderManager::QueryBestSampleCount(D3D11::RenderDevice::GetGpuDevice(),
                                                       Tessarine::Platform::Gpu::FORMAT_R16G16B16A16_FLOAT),
              4u);
    EXPECT_EQ(m_manager->GetMSAASampleCount(), 4u);
    // Without a device there is nothing to ask, and the answer falls back to a single sample.
    EXPECT_EQ(Fwd::RenderManager::QueryBestSampleCount(nullptr, Tessarine::Platform::Gpu::FORMAT_R16G16B16A16_FLOAT),
              1u);
}

} // namespace
