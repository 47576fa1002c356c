// The point renderer on the device, over a buffer set the tests fill
// directly: its render records against a CPU evaluation of the record rules
// (tests/support/ParticlePointReference.h) over a table of settings,
// single-pixel points on exact pixels, back-to-front drawing through a blend
// whose result depends on the order, emitter selection, and what it borrows
// from the render-target cache.
#include "FwdTestSupport.h"
#include "ParticleTestNodes.h"
#include "support/ParticlePointReference.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/images/ImagePlaneNode.h"
#include "core/renderer/ExrDecoder.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUSortedPointRenderNode.h"
#include "fwd/particlebase/ParticleRenderCommon.h"
#include "fwd/postfx/BokehDepthOfFieldPostProcess.h"
#include "fwd/render/MultiViewState.h"
#include "fwd/render/RenderManager.h"
#include "fwd/shaders/particles/ParticlePointRecord.h"
#include "scenegraph/cameras/PanoramaCameraNode.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <map>
#include <vector>

using namespace Tessarine;
namespace PointRef = TessTest::PointReference;

namespace {

// Drives the renderer through its stages on a real device and checks each by reading results back:
// records by slot, lent cache entries, volume texels or pixels of the small target. Tests describe
// particles on the CPU, Fill packs them into the buffer set, and then either Records generates and
// decodes the records or Draw renders them. Whatever is built ahead of drawing, such as the frame
// palette, the blur volume and the shadow volume, comes from ExecutePostLighting, which has to run
// after SetParticleBuffers and before the draw. Tests share one context and renderer within their
// loops, so they put back settings, links and matrices themselves.
struct PointFloat4 {
    float x, y, z, w;
};

// Decodes a 16-bit half float: 1 sign bit, 5 exponent bits, 10 mantissa bits. A normal number is
// (1024 + mantissa) x 2^(exponent - 25), so 0x3C00 with exponent 15 and mantissa 0 gives 1024 x
// 2^-10 = 1. Exponent 0 covers zero and the subnormals, which have no implied leading bit.
float PointHalf(uint32_t bits)
{
    const uint32_t sign = (bits >> 15) & 1, exponent = (bits >> 10) & 31, mantissa = bits & 1023;
    float value = exponent == 0 ? std::ldexp(float(mantissa), -24)
                                : std::ldexp(float(mantissa | 1024), int(exponent) - 25);
    return sign ? -value : value;
}

// The encoding counterpart of PointHalf, for zero and for magnitudes in the normal range of a
// half; subnormal and overflowing values have no branch of their own. For 0.75, frexp gives m =
// 0.75 and exponent 0, so the mantissa is 1536 - 1024 = 512, the stored exponent 14 and the result
// 0x3A00.
uint32_t PointToHalf(float value)
{
    // frexp returns m = 0 for zero, which would take the mantissa below its 1024 offset, so zero
    // is answered first.
    if (value == 0.0f) return 0;
    int exponent = 0;
    const float m = std::frexp(std::fabs(value), &exponent);
    const uint32_t mantissa = uint32_t(std::lround(m * 2048.0f)) - 1024;
    return (value < 0 ? 0x8000u : 0u) | (uint32_t(exponent + 14) << 10) | (mantissa & 1023);
}

// Packs four values into two words in the order 0 and 2, then 1 and 3, not pairwise. A colour
// therefore has red and blue in the first word and green and alpha in the second, which is also
// how Records unpacks the two colour words.
void PointPack(const float v[4], uint32_t& first, uint32_t& second)
{
    first = PointToHalf(v[0]) | (PointToHalf(v[2]) << 16);
    second = PointToHalf(v[1]) | (PointToHalf(v[3]) << 16);
}

template <class T>
void PointUpload(D3D11::StructuredBuffer* destination, const std::vector<T>& data)
{
    ASSERT_NE(destination, nullptr);
    // The data must fill the destination exactly: 256 slots of two words are 2048 bytes. A failed
    // assertion leaves only this helper, so the calling test carries on with the old buffer
    // contents.
    ASSERT_EQ(data.size() * sizeof(T), size_t(destination->GetElementCount()) * destination->GetElementSize());
    // The data goes through a temporary buffer created with it as initial contents and is then
    // copied on the GPU; the reference keeps that buffer alive until the copy has been issued.
    Core::Ref<D3D11::StructuredBuffer> source(
        Fwd::ObjectCompute::Make(destination->GetElementCount(), destination->GetElementSize(), data.data()));
    Fwd::ObjectCompute::Copy(destination, source);
}

// Reads the hidden counter of an append buffer, which is not part of its elements. It is copied
// into a small raw buffer and read from there on the CPU.
uint32_t PointCounter(D3D11::StructuredBuffer* buffer)
{
    D3D11::RenderTargetCache* cache = D3D11::RenderDevice::GetInstance()->GetRenderTargetCache();
    D3D11::RawBuffer* raw = cache->GetRawBuffer(16);
    buffer->CopyCountTo(raw);
    const auto* words = static_cast<const uint32_t*>(raw->LockDebugBuffer());
    // When the buffer cannot be read the count becomes the largest uint32_t, which the callers'
    // comparison with the number of elements read back turns into a failure.
    const uint32_t count = words ? words[0] : ~0u;
    if (words) raw->GetDebugBuffer()->Unlock();
    // Given back at once, so that the helper keeps nothing borrowed while the tests count the
    // cache's lent entries.
    cache->UnlockCacheEntry(cache->GetRawBufferList(), raw);
    return count;
}

// Holds the buffer set and one sprite renderer for a test. The renderer sits behind a pointer so
// that it can be made once the device exists and destroyed before the device goes.
class PointRendererGpuTest : public TessTest::FwdDirectDrawFixture {
protected:
    // Four groups of 64 slots, which the culling test relies on to have several groups write at
    // once.
    static constexpr uint32_t kCapacity = 256;

    void SetUp() override
    {
        TessTest::FwdDirectDrawFixture::SetUp();
        ASSERT_TRUE(m_buffers.Allocate(kCapacity));
        m_buffers.ResetMaterials();
        // Three emitters with particle scales 1, 1.5 and 2. The tests repeat this rule as 1 + 0.5
        // x (emitter - 1) when they set the reference's materialSize, and the emitter life of 2 in
        // the scale-over-time case, so a change here has to be made there as well.
        for (uint32_t e = 1; e <= 3; ++e) {
            Fwd::ParticleMaterialRecord* record = m_buffers.AppendMaterial();
            // Zeroed first, so that the fields not set below have a known value in the uploaded
            // record.
            std::memset(record, 0, sizeof(*record));
            record->m_particleScale = 1.0f + 0.5f * float(e - 1);
            record->m_emitterLife = 2.0f;
        }
        m_buffers.UploadMaterials();
        m_holder = std::make_unique<Fwd::ParticleGPUSortedPointRenderNode>();
        Renderer().SetEndTime(1000000);
        Renderer().m_renderGeometryType = Fwd::ParticleGPUSortedPointRenderNode::kSprites;
    }
    void TearDown() override
    {
        // The renderer returns its borrowed resources when destroyed, so it goes before the
        // buffers it was given and before the fixture takes the device down.
        m_holder.reset();
        m_buffers.Release();
        TessTest::FwdDirectDrawFixture::TearDown();
    }

    // Particles into the set's buffers (slots past the list are dead).
    void Fill(const std::vector<PointRef::Particle>& particles)
    {
        // Every slot starts with remaining life 0, and so dead, and with a lifespan of 1, which
        // leaves life over lifespan at 0 / 1 for unused slots. As all 256 slots are written each
        // time, nothing of an earlier Fill survives; particles beyond the capacity are ignored.
        std::vector<PointFloat4> positions(kCapacity, PointFloat4{0, 0, 0, 0}), velocities(kCapacity, {0, 0, 0, 1});
        std::vector<uint32_t> colours(kCapacity * 2, 0), normals(kCapacity * 2, 0), properties(kCapacity * 4, 0);
        for (size_t i = 0; i < particles.size() && i < kCapacity; ++i) {
            const PointRef::Particle& p = particles[i];
            positions[i] = {p.position[0], p.position[1], p.position[2], p.remaining};
            velocities[i] = {0, 0, 0, p.lifespan};
            PointPack(p.colour, colours[2 * i], colours[2 * i + 1]);
            // The particle's size travels in the fourth component of the normal, here beside a
            // normal along +z. PointPack puts it in the upper half of the second word.
            const float normal[4] = {0, 0, 1, p.size};
            PointPack(normal, normals[2 * i], normals[2 * i + 1]);
            properties[4 * i] = p.emitter;
        }
        PointUpload(m_buffers.m_positionLife, positions);
        PointUpload(m_buffers.m_velocityTime, velocities);
        PointUpload(m_buffers.m_shadedColour, colours);
        PointUpload(m_buffers.m_particleNormal, normals);
        PointUpload(m_buffers.m_property, properties);
        // Displacement and motion are cleared as well, so that positions in the records are those
        // the test gave.
        m_buffers.m_displacement->ClearUnorderedAccessView(0);
        m_buffers.m_motion->ClearUnorderedAccessView(0);
    }

    // The records of one generation, by slot.
    std::map<uint32_t, PointRef::Record> Records(bool mainPass = true)
    {
        // Generates records without drawing them and decodes them to floats. The GPU appends them
        // in no fixed order, hence a map keyed by the slot that each record names. The buffer is
        // borrowed from the renderer and returned after reading.
        Renderer().SetParticleBuffers(m_context.get(), &m_buffers);
        Renderer().SetShaderParameters(m_context.get());
        D3D11::StructuredBuffer* buffer = Renderer().GenerateRecords(m_context.get(), mainPass);
        std::map<uint32_t, PointRef::Record> out;
        EXPECT_NE(buffer, nullptr);
        if (!buffer) return out;
        // Read before the contents: the buffer is larger than what was appended, and elements past
        // the counter are not records of this run.
        const uint32_t count = PointCounter(buffer);
        const auto raw = TessTest::ReadBack<Fwd::ShaderShared::ParticlePointRecord>(buffer);
        EXPECT_LE(count, raw.size());
        for (uint32_t k = 0; k < count && k < raw.size(); ++k) {
            const auto& w = raw[k];
            PointRef::Record r{};
            r.position[0] = w.m_positionX;
            r.position[1] = w.m_positionY;
            r.position[2] = w.m_positionZ;
            r.size[0] = PointHalf(w.m_sizeXY & 0xFFFF);
            r.size[1] = PointHalf(w.m_sizeXY >> 16);
            // Red and blue share the first word, green and alpha the second, as PointPack lays
            // them out.
            r.colour[0] = PointHalf(w.m_colour0 & 0xFFFF);
            r.colour[2] = PointHalf(w.m_colour0 >> 16);
            r.colour[1] = PointHalf(w.m_colour1 & 0xFFFF);
            r.colour[3] = PointHalf(w.m_colour1 >> 16);
            r.rotation = PointHalf(w.m_normalRotation1 >> 16);
            r.blur = PointHalf(w.m_velocityDof1 >> 16);
            r.uvScale[0] = PointHalf(w.m_uvScaleBias0 & 0xFFFF);
            r.uvBias[0] = PointHalf(w.m_uvScaleBias0 >> 16);
            r.uvScale[1] = PointHalf(w.m_uvScaleBias1 & 0xFFFF);
            r.uvBias[1] = PointHalf(w.m_uvScaleBias1 >> 16);
            // emplace refuses a slot that is already in the map, so a particle written twice is
            // reported here and not silently merged.
            EXPECT_TRUE(out.emplace(w.m_originalIndex, r).second) << "slot " << w.m_originalIndex << " twice";
        }
        Renderer().ReturnRecords(buffer);
        return out;
    }

    void Draw()
    {
        // Draws the main pass alone. A test that needs the blur volume or the shadow volume has to
        // call ExecutePostLighting first.
        Renderer().SetParticleBuffers(m_context.get(), &m_buffers);
        Renderer().DrawPass(m_context.get(), Fwd::ParticleGPURenderNode::kMainPass);
    }

    // A perspective view down +z instead of the orthographic one: 90
    // degrees, near and far planes as below. Returns the projection it
    // replaced.
    static constexpr float kPerspectiveNear = 1.0f, kPerspectiveFar = 100.0f;
    // With row vectors, m[2][3] = 1 makes w the view depth, and the two z terms map the near plane
    // to depth 0 and the far plane to 1. The scales of 1 are the cotangent of half of 90 degrees.
    // The caller has to put the returned projection back and call UpdateViewMatrices again; the
    // near and far planes are not part of what is returned.
    Core::Matrix44 UsePerspectiveView()
    {
        const float n = kPerspectiveNear, f = kPerspectiveFar;
        Core::Matrix44 projection;
        for (auto& row : projection.m)
            for (float& v : row) v = 0.0f;
        projection.m[0][0] = projection.m[1][1] = 1.0f;
        projection.m[2][2] = f / (f - n);
        projection.m[2][3] = 1.0f;
        projection.m[3][2] = -n * f / (f - n);
        const Core::Matrix44 saved = m_context->m_projection;
        m_context->m_projection = projection;
        m_context->m_nearPlane = n;
        m_context->m_farPlane = f;
        m_context->UpdateViewMatrices();
        return saved;
    }

    // The centre of pixel (x, y) of the fixture's orthographic view.
    static void PixelCentre(uint32_t x, uint32_t y, float& wx, float& wy)
    {
        // World x and y span -1 to 1 over the target. At 64 pixels, pixel 0 has its centre at 0.5
        // / 64 x 2 - 1 = -0.984375. Rows count downwards, so y has the opposite sign and row 0
        // lies at +0.984375.
        wx = (float(x) + 0.5f) / float(kSize) * 2.0f - 1.0f;
        wy = 1.0f - (float(y) + 0.5f) / float(kSize) * 2.0f;
    }

    Fwd::ParticleGPUBufferSet m_buffers;
    Fwd::ParticleGPUSortedPointRenderNode& Renderer() { return *m_holder; }
    std::unique_ptr<Fwd::ParticleGPUSortedPointRenderNode> m_holder;
};

// 200 particles over the view at varied ages, colours, sizes and emitters;
// every eleventh dead.
std::vector<PointRef::Particle> PointSampleParticles()
{
    // The strides and moduli spread the values without a random generator, so every run sees the
    // same particles. x and y lie in [-0.8, 0.8) and z in [1, 9), all inside the orthographic
    // view.
    std::vector<PointRef::Particle> particles;
    for (uint32_t i = 0; i < 200; ++i) {
        PointRef::Particle p;
        p.position[0] = std::fmod(float(i) * 0.137f, 1.6f) - 0.8f;
        p.position[1] = std::fmod(float(i) * 0.291f, 1.6f) - 0.8f;
        p.position[2] = 1.0f + std::fmod(float(i) * 0.53f, 8.0f);
        p.lifespan = 1.0f + float(i % 4) * 0.5f;
        // A live particle has between 5% and 95% of its life left, which stays clear of both ends.
        // Slot 1: lifespan 1.5, (7 % 13) / 12 = 0.583, so 1.5 x (0.05 + 0.525) = 0.8625. Slots 0,
        // 11 and so on to 198 are dead, 19 in all, which leaves 181.
        p.remaining = i % 11 == 0 ? 0.0f : p.lifespan * (0.05f + 0.9f * float((i * 7) % 13) / 12.0f);
        p.colour[0] = float(i % 5) / 4.0f;
        p.colour[1] = float(i % 7) / 6.0f;
        p.colour[2] = float(i % 3) / 2.0f;
        p.colour[3] = 0.25f + 0.75f * float(i % 4) / 3.0f;
        p.size = 0.5f + float(i % 6) * 0.25f;
        p.emitter = 1 + i % 3;
        particles.push_back(p);
    }
    return particles;
}

TEST_F(PointRendererGpuTest, RecordsFollowTheRecordRules)
{
    const std::vector<PointRef::Particle> particles = PointSampleParticles();
    Fill(particles);
    using R = Fwd::ParticleGPUSortedPointRenderNode;
    // A case changes the renderer and the CPU reference together. The lambdas capture nothing, so
    // they convert to plain function pointers and the table can stay an array of constants.
    struct Case {
        const char* name;
        void (*apply)(R&, PointRef::Settings&);
    };
    // Most entries assign the reference's setting inside the renderer's SetValue call, so both get
    // the same number from one place. Where the two differ on purpose, as with clamped or derived
    // values, they are set on separate lines.
    const Case cases[] = {
        {"defaults", [](R&, PointRef::Settings&) {}},
        {"half used", [](R& r, PointRef::Settings& s) { r.m_particleUseAmount.SetValue(s.useAmount = 0.5f); }},
        {"randomised size and brightness",
         [](R& r, PointRef::Settings& s) {
             r.m_sizeRandomness.SetValue(s.sizeRandomisation = 0.5f);
             r.m_luminanceRandomness.SetValue(s.luminanceRandomness = 0.4f);
             r.m_rotationRandomness.SetValue(s.rotationRandomness = 0.3f);
             r.m_rotation.SetValue(s.rotation = 0.25f);
         }},
        {"size curve",
         [](R& r, PointRef::Settings& s) {
             // Three keys of time and value, given to the reference unchanged. Keys beyond
             // m_numKeys are not set here.
             r.m_sizeCurve.m_numKeys = 3;
             r.m_sizeCurve.m_keys[0] = {0.2f, 0.5f};
             r.m_sizeCurve.m_keys[1] = {0.5f, 2.0f};
             r.m_sizeCurve.m_keys[2] = {0.8f, 1.0f};
             s.sizeCurve = {{0.2f, 0.5f}, {0.5f, 2.0f}, {0.8f, 1.0f}};
         }},
        {"scale over normalised emitter time, alpha as scale",
         [](R& r, PointRef::Settings& s) {
             r.m_scaleOverTime.SetValue(s.scaleOverTime = 0.75f);
             r.m_scaleOverTimeMode = s.scaleOverTimeMode = 1;
             // Has to equal the m_emitterLife that SetUp writes, because mode 1 measures time as a
             // fraction of it.
             s.emitterLife = 2.0f; // every test material's
             r.m_scaleAlphaMode = s.scaleAlphaMode = 1;
         }},
        {"alpha as alpha and scale, particle scales",
         [](R& r, PointRef::Settings& s) {
             r.m_scaleAlphaMode = s.scaleAlphaMode = 2;
             r.m_particleXScale.SetValue(s.scale[0] = 2.0f);
             r.m_particleYScale.SetValue(s.scale[1] = 0.5f);
             r.m_particleAlpha.SetValue(s.alpha = 0.5f);
         }},
        {"4 x 4 sheet from random frames, animated, end 20 clamped to 16",
         [](R& r, PointRef::Settings& s) {
             r.m_useTextureAnimation = 1;
             r.m_framesX = r.m_framesY = 4;
             s.framesX = s.framesY = 4;
             s.frames = 16;
             r.m_textureStartFrameMode = s.startMode = 1;
             r.m_textureAnimationRate.SetValue(s.animationRate = 6.0f);
             r.m_textureAnimationEndFrame.SetValue(20.0f);
             r.m_textureAnimationLoopFrame.SetValue(4.0f);
             // The reference is given the value after clamping, 4 x 4 = 16 frames, while the
             // renderer was asked for 20. They agree only if the renderer does the clamping
             // itself.
             s.endFrame = 16;
             s.loopFrame = 4;
         }},
        {"depth of field around a focus depth of 4",
         [](R& r, PointRef::Settings& s) {
             r.m_dofAmount.SetValue(s.dofAmount = 0.8f);
             s.focusDepth = 4.0f;
             // The inverse of the focus range of 3 that the loop below writes to the camera's
             // parameters; changing one means changing the other.
             s.invFocusRange = 1.0f / 3.0f;
         }},
        {"depth of field with an in-focus range of 1.5 and blur pixels of 4",
         [](R& r, PointRef::Settings& s) {
             r.m_dofAmount.SetValue(s.dofAmount = 0.8f);
             s.focusDepth = 4.0f;
             s.invFocusRange = 1.0f / 3.0f;
             // These two go the other way: the loop below copies them from the reference's
             // settings into the context before the records are generated.
             s.inFocusRange = 1.5f;
             s.blurPixelSize = 4.0f;
         }},
        {"sheet by particle index, a zero column count read as one",
         [](R& r, PointRef::Settings& s) {
             r.m_useTextureAnimation = 1;
             // A count of zero columns must still give a usable sheet: the reference takes 1
             // column x 3 rows = 3 frames.
             r.m_framesX = 0;
             r.m_framesY = 3;
             s.framesX = 1;
             s.framesY = 3;
             s.frames = 3;
             r.m_textureStartFrameMode = s.startMode = 2;
             r.m_textureAnimationEndFrame.SetValue(3.0f);
             s.endFrame = 3;
         }},
    };
    for (const Case& c : cases) {
        // The renderer is shared by all cases, so what one changes must be undone for the next.
        // Envelopes go back through their own default values; the curve and the integer modes are
        // reset by hand. The frame counts can keep their values, since texture animation is
        // switched off.
        SCOPED_TRACE(c.name);
        // Back to the defaults between cases.
        Renderer().m_sizeCurve.Reset(1.0f);
        Scenegraph::EnvelopeList envelopes;
        Renderer().GetEnvelopes(envelopes);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
        Renderer().m_useTextureAnimation = 0;
        Renderer().m_scaleAlphaMode = Renderer().m_scaleOverTimeMode = 0;
        Renderer().m_textureStartFrameMode = 0;
        PointRef::Settings settings;
        // The sheet's size takes part in the reference's record, so it has to match the texture
        // the renderer really uses.
        settings.textureWidth = settings.textureHeight = 1; // the white default texture
        c.apply(Renderer(), settings);
        // The camera's focus: plane, range and in-focus range.
        m_context->m_dofParams[0] = 4.0f;
        m_context->m_dofParams[1] = 3.0f;
        // Taken from the case's settings, so a case that says nothing about focus uses the
        // reference's own defaults on both sides.
        m_context->m_dofParams[2] = settings.inFocusRange;
        m_context->m_dofBlurLimit = settings.blurPixelSize;
        const std::map<uint32_t, PointRef::Record> gpu = Records();
        size_t expected = 0;
        for (uint32_t i = 0; i < particles.size(); ++i) {
            PointRef::Particle p = particles[i];
            // The particle scale that SetUp gave to this emitter's material.
            settings.materialSize = 1.0f + 0.5f * float(p.emitter - 1);
            const auto cpu = PointRef::Generate(p, i, settings);
            const auto found = gpu.find(i);
            // Both sides must agree on which slots have a record at all. The reference returns
            // nothing for a slot it leaves out, such as a dead one or one beyond the use amount.
            // An ASSERT, since the lines below dereference the found entry.
            ASSERT_EQ(cpu.has_value(), found != gpu.end()) << "slot " << i;
            if (!cpu) continue;
            ++expected;
            const PointRef::Record& g = found->second;
            for (int k = 0; k < 2; ++k) {
                // Sizes, like colours and texture coordinates, pass through half floats with 11
                // significant bits, so they are compared with a tolerance, here relative to the
                // size. Positions are stored as full floats and compared far more tightly.
                EXPECT_NEAR(g.size[k], cpu->size[k], 2e-3f * cpu->size[k] + 1e-5f) << "slot " << i;
                EXPECT_NEAR(g.uvScale[k], cpu->uvScale[k], 2e-3f) << "slot " << i;
                EXPECT_NEAR(g.uvBias[k], cpu->uvBias[k], 2e-3f) << "slot " << i;
            }
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(g.colour[k], cpu->colour[k], 3e-3f) << "slot " << i;
            for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(g.position[k], cpu->position[k]) << "slot " << i;
            EXPECT_NEAR(g.rotation, cpu->rotation, 5e-3f) << "slot " << i;
            EXPECT_NEAR(g.blur, cpu->blur, 2e-3f) << "slot " << i;
        }
        // The loop looks at the 200 filled slots only; equal totals show that no record came from
        // the empty slots after them.
        EXPECT_EQ(gpu.size(), expected);
        // With 181 live particles about 90 should remain at half use. The wide limits check that
        // the setting takes effect on both sides, since two results that both ignored it would
        // also agree.
        if (settings.useAmount == 0.5f) {
            EXPECT_GT(expected, 60u);
            EXPECT_LT(expected, 125u);
        }
    }
}

TEST_F(PointRendererGpuTest, BestFitToColourPicksTheFrameOfTheNearestPaletteColour)
{
    // A sheet of four 8 x 8 frames in a row: red, green, blue, grey.
    const uint8_t tiles[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {128, 128, 128, 255}};
    // One row of 32 texels holds all four frames, so x / 8 is the frame number.
    std::vector<uint8_t> texels(32 * 8 * 4);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 32; ++x) std::memcpy(&texels[(y * 32 + x) * 4], tiles[x / 8], 4);
    Core::Ref<D3D11::Texture> sheet(new D3D11::Texture());
    ASSERT_TRUE(sheet->Create(32, 8, 1, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, false, texels.data(), 32 * 4,
                              Platform::Gpu::FORMAT_R8G8B8A8_UNORM, false, Platform::Gpu::FORMAT_R8G8B8A8_UNORM));
    PointRef::Settings settings;
    settings.framesX = 4;
    settings.framesY = 1;
    settings.frames = 4;
    settings.chooseByColour = true;
    settings.textureWidth = 32;
    settings.textureHeight = 8;
    // The palette: each frame's colour over its weighted luminance, stored
    // in eight bits.
    for (const auto& tile : tiles) {
        // Mirrors how a frame's colour becomes a palette entry. Red has weighted luminance 0.28,
        // and 1 / 0.28 is clamped to 1, leaving (1, 0, 0). Grey 128 gives 0.502 / 0.497, just over
        // 1 in each channel, so its entry is white. The small constant keeps a black frame from
        // dividing by zero.
        std::array<float, 3> c = {tile[0] / 255.0f, tile[1] / 255.0f, tile[2] / 255.0f};
        const float l = 0.28f * c[0] + 0.12f * c[1] + 0.59f * c[2] + 0.00001f;
        for (float& v : c) v = std::round(std::clamp(v / l, 0.0f, 1.0f) * 255.0f) / 255.0f;
        settings.palette.push_back(c);
    }
    std::vector<PointRef::Particle> particles = PointSampleParticles();
    // Revives the dead ones, so that all 200 particles take part in the choice of frames.
    for (PointRef::Particle& p : particles) p.remaining = std::max(p.remaining, 0.1f);
    Fill(particles);
    Renderer().SetTexture(sheet);
    Renderer().m_useTextureAnimation = 1;
    Renderer().m_framesX = 4;
    Renderer().m_framesY = 1;
    Renderer().m_chooseFrameByBestFit = 1;
    Renderer().m_textureAnimationEndFrame.SetValue(4.0f);
    settings.endFrame = 4;
    Renderer().SetParticleBuffers(m_context.get(), &m_buffers);
    // Has to run after the texture and frame counts are set and before the records are generated,
    // because the palette the records choose from is prepared here.
    Renderer().ExecutePostLighting(m_context.get(), m_manager);
    const auto gpu = Records();
    std::vector<int> framesSeen(4, 0);
    for (uint32_t i = 0; i < particles.size(); ++i) {
        settings.materialSize = 1.0f + 0.5f * float(particles[i].emitter - 1);
        const auto cpu = PointRef::Generate(particles[i], i, settings);
        const auto found = gpu.find(i);
        ASSERT_EQ(cpu.has_value(), found != gpu.end()) << "slot " << i;
        if (!cpu) continue;
        // With four frames in one row, the frame chosen shows in the horizontal bias, where
        // neighbours lie a quarter apart. The tolerance cannot confuse two frames.
        EXPECT_NEAR(found->second.uvBias[0], cpu->uvBias[0], 2e-3f) << "slot " << i << ": frame " << cpu->frame;
        EXPECT_NEAR(found->second.colour[3], cpu->colour[3], 3e-3f) << "slot " << i;
        ++framesSeen[cpu->frame];
    }
    // Without this the test could pass while some colours are never chosen, and would then say
    // nothing about their palette entries.
    for (int f = 0; f < 4; ++f) EXPECT_GT(framesSeen[f], 0) << "frame " << f << " never the nearest";
    // The renderer lives on in the fixture, so the sheet is taken off before this test's reference
    // to it ends.
    Renderer().SetTexture(nullptr);
}

TEST_F(PointRendererGpuTest, SinglePixelPointsLandOnExactPixels)
{
    // Two opposite corners of the target, a point next to its middle and two others: an offset of
    // half a pixel or a flipped axis would move at least one of them or push it off the target.
    const uint32_t pixels[][2] = {{0, 0}, {5, 9}, {31, 32}, {63, 63}, {40, 7}};
    std::vector<PointRef::Particle> particles;
    for (const auto& px : pixels) {
        PointRef::Particle p;
        PixelCentre(px[0], px[1], p.position[0], p.position[1]);
        p.position[2] = 3.0f;
        particles.push_back(p);
    }
    // Placed on a pixel of its own inside the view, so that drawing it would raise the count of
    // lit pixels.
    PointRef::Particle dead;
    dead.remaining = 0.0f;
    PixelCentre(20, 20, dead.position[0], dead.position[1]);
    dead.position[2] = 3.0f;
    particles.push_back(dead);
    Fill(particles);
    Renderer().m_renderGeometryType = Fwd::ParticleGPUSortedPointRenderNode::kSinglePixelPoints;
    Draw();
    const auto frame = ReadPixels();
    size_t lit = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) lit += Pixel(frame, x, y).r > 128;
    // The count together with the loop after it proves that the points land on the right pixels
    // and touch no others.
    EXPECT_EQ(lit, std::size(pixels));
    for (const auto& px : pixels) EXPECT_GT(Pixel(frame, px[0], px[1]).r, 250) << px[0] << ", " << px[1];
}

TEST_F(PointRendererGpuTest, EveryViewOfAMultiViewCameraDrawsThePoints)
{
    PointRef::Particle p;
    p.position[0] = 0.28f;
    p.position[1] = -0.02f;
    p.position[2] = 3.0f;
    Fill({p});
    Renderer().m_renderGeometryType = Fwd::ParticleGPUSortedPointRenderNode::kSinglePixelPoints;
    // Two views side by side, each over half of the target.
    Fwd::MultiViewState& views = m_context->m_activeViewState;
    views.Reset();
    views.m_viewCount = 2;
    for (int v = 0; v < 2; ++v) {
        // Both views use the same projection, so the point appears at the same place in each half.
        views.m_projections[v] = m_context->m_projection;
        views.m_viewports[v] = {float(v) * 32.0f, 0.0f, 32.0f, 64.0f, 0.0f, 1.0f};
    }
    Draw();
    // The context goes back to a single view before anything else uses it.
    views.Reset();
    const auto frame = ReadPixels();
    // Collected row by row, left to right, which is the order the expected list is written in.
    std::vector<std::pair<uint32_t, uint32_t>> lit;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            if (Pixel(frame, x, y).r > 128) lit.emplace_back(x, y);
    // x = 0.28 lies 20.48 pixels into each 32-wide view: pixel 20 of the
    // left view and 52 of the right; y = -0.02 on row 32.
    EXPECT_EQ(lit, (std::vector<std::pair<uint32_t, uint32_t>>{{20, 32}, {52, 32}}));
}

TEST_F(PointRendererGpuTest, SpritesDrawBackToFrontWhateverTheirSlots)
{
    // Two half-transparent squares over the centre, red near, green far,
    // under the alpha blend: far then near gives (0.5, 0.25), near then far
    // would give (0.25, 0.5).
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near particle in slot 0" : "far particle in slot 0");
        m_target->Clear(0, 0, 0, 1);
        PointRef::Particle nearP, farP;
        nearP.position[2] = 2.0f;
        farP.position[2] = 8.0f;
        const float red[4] = {1, 0, 0, 0.5f}, green[4] = {0, 1, 0, 0.5f};
        std::memcpy(nearP.colour, red, sizeof(red));
        std::memcpy(farP.colour, green, sizeof(green));
        nearP.size = farP.size = 30.0f; // 0.3 units either side: about 10 pixels
        nearP.emitter = farP.emitter = 1;
        // The same two particles in swapped slots must give the same picture, so slot order cannot
        // be what makes the blend right.
        Fill(nearFirst ? std::vector<PointRef::Particle>{nearP, farP} : std::vector<PointRef::Particle>{farP, nearP});
        Draw();
        const auto frame = ReadPixels();
        const auto centre = Pixel(frame, kSize / 2, kSize / 2);
        EXPECT_NEAR(centre.r, 128, 3);
        EXPECT_NEAR(centre.g, 64, 3);
        EXPECT_EQ(Pixel(frame, 2, 2).r, 0) << "nothing beyond the squares";
    }
}

TEST_F(PointRendererGpuTest, UnderAPanoramaCameraASpriteStraightAheadFacesTheEye)
{
    // Under a 360-degree camera the sprites face the eye; one on the view's
    // axis covers the same square as the camera-facing billboard.
    const Core::Matrix44 saved = UsePerspectiveView();
    PointRef::Particle p;
    p.position[2] = 4.0f;
    p.size = 30.0f;
    p.emitter = 1;
    const float red[4] = {1, 0, 0, 1};
    std::memcpy(p.colour, red, sizeof(red));
    Scenegraph::PanoramaCameraNode panorama;
    int covered[2] = {0, 0};
    for (int panoramic = 0; panoramic < 2; ++panoramic) {
        SCOPED_TRACE(panoramic ? "panorama camera" : "no camera");
        // The first round has no camera and gives the plain billboard's pixel count, which the
        // second is compared with.
        m_context->m_camera = panoramic ? &panorama : nullptr;
        m_target->Clear(0, 0, 0, 1);
        Fill({p});
        Draw();
        const auto frame = ReadPixels();
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) covered[panoramic] += Pixel(frame, x, y).r > 128 ? 1 : 0;
        EXPECT_GT(Pixel(frame, kSize / 2, kSize / 2).r, 250);
    }
    // The camera is local to this test, so the context must not keep pointing at it.
    m_context->m_camera = nullptr;
    m_context->m_projection = saved;
    m_context->UpdateViewMatrices();
    // Guards the comparison below: two empty pictures would be equal too.
    EXPECT_GT(covered[0], 9);
    EXPECT_EQ(covered[1], covered[0]);
}

TEST_F(PointRendererGpuTest, SortedSinglePixelStacksBlendFarthestFirst)
{
    // Half-transparent points of different colours on one pixel at distinct
    // distances, in several slot orders, under the alpha blend: the pixel is
    // the far-to-near composite whether the entries are only binned by cell
    // or also sorted by key inside their cells (with two points closer than
    // a cell's depth).
    struct Case {
        bool keyed;
        bool closePair;
    };
    const Case cases[] = {{false, false}, {true, false}, {true, true}};
    const float palette[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    uint32_t px = kSize / 2, py = kSize / 2;
    for (const Case& c : cases) {
        std::vector<PointRef::Particle> stack;
        for (uint32_t k = 0; k < 9; ++k) {
            PointRef::Particle p;
            PixelCentre(px, py, p.position[0], p.position[1]);
            // 5 and 9 share no factor, so k x 5 % 9 takes each value from 0 to 8 once. The nine
            // depths are distinct, from 2 to 8 in steps of 0.75, and already out of order by slot.
            p.position[2] = 2.0f + 0.75f * float((k * 5) % 9);
            std::memcpy(p.colour, palette[k % 4], sizeof(palette[0]));
            p.colour[3] = 0.5f;
            stack.push_back(p);
        }
        if (c.closePair)
            for (float z : {1.5f, 1.5001f}) {
                PointRef::Particle p = stack[0];
                p.position[2] = z;
                std::memcpy(p.colour, palette[z < 1.5f + 1e-5f ? 2 : 0], sizeof(palette[0]));
                p.colour[3] = 0.6f;
                stack.push_back(p);
            }
        // The reference: farthest first over black.
        auto composite = [](std::vector<PointRef::Particle> order) {
            // Starts from black like the cleared target and applies the alpha blend, source x
            // alpha + destination x (1 - alpha), in the order given.
            std::array<float, 3> dst{0, 0, 0};
            for (const auto& p : order)
                for (int i = 0; i < 3; ++i) dst[i] = p.colour[i] * p.colour[3] + dst[i] * (1.0f - p.colour[3]);
            return dst;
        };
        std::vector<PointRef::Particle> farFirst = stack;
        std::sort(farFirst.begin(), farFirst.end(), [](const auto& a, const auto& b) { return a.position[2] > b.position[2]; });
        const auto expected = composite(farFirst);
        std::reverse(farFirst.begin(), farFirst.end());
        const auto nearFirst = composite(farFirst);
        // Checks the test data, not the renderer: if near-first gave nearly the same colour, a
        // wrong order would go unseen.
        ASSERT_GT(std::max({std::fabs(expected[0] - nearFirst[0]), std::fabs(expected[1] - nearFirst[1]),
                            std::fabs(expected[2] - nearFirst[2])}),
                  0.1f)
                << "the order must show";
        for (uint32_t shuffle : {0u, 1u, 2u}) {
            SCOPED_TRACE(testing::Message() << "keyed " << c.keyed << ", close pair " << c.closePair << ", order "
                                            << shuffle);
            std::vector<PointRef::Particle> slots = stack;
            if (shuffle == 1) std::reverse(slots.begin(), slots.end());
            // A sequence of swaps, so every particle stays in the list exactly once whatever
            // indices the formula gives.
            if (shuffle == 2)
                for (size_t i = 0; i < slots.size(); ++i) std::swap(slots[i], slots[(i * 7 + 3) % slots.size()]);
            m_target->Clear(0, 0, 0, 1);
            Fill(slots);
            Renderer().m_renderGeometryType = Fwd::ParticleGPUSortedPointRenderNode::kSinglePixelPoints;
            Renderer().m_improvedSortAccuracy = c.keyed ? 1 : 0;
            Draw();
            const auto pixel = Pixel(ReadPixels(), px, py);
            // The margin of 4 in 255 leaves room for the rounding of up to eleven blends on one
            // pixel.
            EXPECT_NEAR(pixel.r, expected[0] * 255.0f, 4.0f);
            EXPECT_NEAR(pixel.g, expected[1] * 255.0f, 4.0f);
            EXPECT_NEAR(pixel.b, expected[2] * 255.0f, 4.0f);
        }
    }
}

TEST_F(PointRendererGpuTest, CullingRecordsOfSeveralGroupsDrawsEachKeptPointOnceInDepthOrder)
{
    // Every slot used: every fifth particle dead, every seventh of the rest
    // outside the view, the others single pixels of three emitters, each on
    // a pixel of its own, but for a stack of half-transparent points on one
    // pixel whose slots lie in different groups of 64 records. The records,
    // the culled list and the sorted one are each filled by many groups of
    // threads at once: a lost, repeated or misplaced entry shows as a
    // missing or stray pixel, or as a wrong composite.
    const uint32_t stackX = 40, stackY = 50;
    // Divided by 64 these fall into groups 0, 0, 1, 2, 2 and 3, so the entries of one pixel are
    // written by all four groups.
    const uint32_t stackSlots[] = {2, 61, 66, 129, 190, 251};
    const float palette[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    std::vector<PointRef::Particle> slots(kCapacity);
    std::vector<PointRef::Particle> stack;
    std::vector<uint32_t> own, dead;
    for (uint32_t k = 0; k < kCapacity; ++k) {
        PointRef::Particle& p = slots[k];
        p.emitter = 1 + k % 3;
        const auto inStack = std::find(std::begin(stackSlots), std::end(stackSlots), k);
        if (inStack != std::end(stackSlots)) {
            const uint32_t j = uint32_t(inStack - std::begin(stackSlots));
            PixelCentre(stackX, stackY, p.position[0], p.position[1]);
            // j x 5 % 6 runs 0, 5, 4, 3, 2, 1: six distinct depths, not in slot order.
            p.position[2] = 2.0f + 0.75f * float((j * 5) % 6);
            std::memcpy(p.colour, palette[j % 4], sizeof(palette[0]));
            p.colour[3] = 0.5f;
            stack.push_back(p);
            // Leaves before the rules for the other slots, which would make slot 129 dead (129 % 5
            // = 4) and move slot 66 out of view (66 % 7 = 3).
            continue;
        }
        // Slots 0 to 63 fill row 2, the next ones rows 12, 22 and 32. No two share a pixel, and
        // the stack's row 50 stays free.
        PixelCentre(k % kSize, 2 + (k / kSize) * 10, p.position[0], p.position[1]);
        p.position[2] = 2.0f + 0.4f * float(k % 13);
        // Red is full for all of these, so each drawn point is visible whatever its other
        // channels, which identify the slot.
        p.colour[0] = 1.0f;
        p.colour[1] = float(k % 3) / 2.0f;
        p.colour[2] = float(k % 2);
        if (k % 5 == 4) {
            p.remaining = 0.0f;
            dead.push_back(k);
        } else if (k % 7 == 3) {
            // The view ends at x = 1, so this point has to be culled; its pixel stays black and
            // the count of lit pixels shows it.
            p.position[0] = 5.0f;
        } else {
            own.push_back(k);
        }
    }
    std::vector<PointRef::Particle> farFirst = stack;
    std::sort(farFirst.begin(), farFirst.end(),
              [](const auto& a, const auto& b) { return a.position[2] > b.position[2]; });
    std::array<float, 3> expected{0, 0, 0};
    for (const auto& p : farFirst)
        for (int i = 0; i < 3; ++i) expected[i] = p.colour[i] * p.colour[3] + expected[i] * (1.0f - p.colour[3]);

    struct Case {
        int32_t sort;
        int32_t keyed;
    };
    // The last case turns sorting off. The stack's colour then depends on an order nobody
    // promises, so only its presence is checked, while the separate pixels must be right in all
    // three.
    for (const Case c : {Case{1, 0}, Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << "sorting " << c.sort << ", keyed " << c.keyed);
        m_target->Clear(0, 0, 0, 1);
        Fill(slots);
        Renderer().m_renderGeometryType = Fwd::ParticleGPUSortedPointRenderNode::kSinglePixelPoints;
        Renderer().m_sortParticles = c.sort;
        Renderer().m_improvedSortAccuracy = c.keyed;
        Draw();
        const auto frame = ReadPixels();
        size_t lit = 0;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const auto px = Pixel(frame, x, y);
                lit += px.r > 8 || px.g > 8 || px.b > 8;
            }
        // One pixel for each kept point and one for the whole stack. A lost point lowers the count
        // and a stray one raises it.
        EXPECT_EQ(lit, own.size() + 1);
        for (uint32_t k : own) {
            const auto px = Pixel(frame, k % kSize, 2 + (k / kSize) * 10);
            EXPECT_NEAR(px.r, 255.0f, 2.0f) << "slot " << k;
            EXPECT_NEAR(px.g, slots[k].colour[1] * 255.0f, 2.0f) << "slot " << k;
            EXPECT_NEAR(px.b, slots[k].colour[2] * 255.0f, 2.0f) << "slot " << k;
        }
        for (uint32_t k : dead) EXPECT_EQ(Pixel(frame, k % kSize, 2 + (k / kSize) * 10).r, 0) << "slot " << k;
        const auto top = Pixel(frame, stackX, stackY);
        if (c.sort) {
            EXPECT_NEAR(top.r, expected[0] * 255.0f, 4.0f);
            EXPECT_NEAR(top.g, expected[1] * 255.0f, 4.0f);
            EXPECT_NEAR(top.b, expected[2] * 255.0f, 4.0f);
        } else {
            EXPECT_GT(int(top.r) + int(top.g) + int(top.b), 0);
        }
    }
    Renderer().m_sortParticles = 1;
    Renderer().m_improvedSortAccuracy = 0;
}

TEST_F(PointRendererGpuTest, AParentEmitterLimitsTheRecordsToItsParticles)
{
    const std::vector<PointRef::Particle> particles = PointSampleParticles();
    Fill(particles);
    TessTest::TestEmitter emitter("two");
    // Ties the emitter to the particles whose emitter number is 2.
    emitter.m_materialIndex = 2;
    emitter.m_highWaterMark = kCapacity;
    Renderer().SetParentEmitter(&emitter);
    ASSERT_EQ(Renderer().GetSingleRenderedEmitter(), &emitter);
    // The main pass walks the emitter's list of slots; this one lists only
    // the first half of emitter 2's live particles. Shadow maps walk every
    // slot, the mask still applying.
    std::vector<uint32_t> all, offsets(Fwd::ParticleGPUBufferSet::kMaxEmitterCounts * 2, 0);
    for (uint32_t i = 0; i < particles.size(); ++i)
        if (particles[i].emitter == 2 && particles[i].remaining > 0) all.push_back(i);
    // Of emitter 2's 67 particles 61 are alive, so 30 are listed. The gap between the two numbers
    // is what tells a walk of the list from a walk of all slots.
    std::vector<uint32_t> list(all.begin(), all.begin() + all.size() / 2);
    // The table holds an offset and a count per emitter, so emitter 2 has entries 4 and 5.
    offsets[4] = 0;
    offsets[5] = uint32_t(list.size());
    const size_t listed = list.size();
    // Padded to the size PointUpload demands. The padding names slot 0, so the real length is
    // remembered first and the search below stops there.
    list.resize(kCapacity, 0);
    PointUpload(m_buffers.m_emitterParticleIndex, list);
    PointUpload(m_buffers.m_emitterOffsetCounts, offsets);
    PointRef::Settings settings;
    // One bit per emitter number: bit 2 leaves emitter 2 alone.
    settings.mask = uint64_t(1) << 2;
    for (bool mainPass : {true, false}) {
        SCOPED_TRACE(mainPass ? "main pass" : "shadow map");
        const auto gpu = Records(mainPass);
        size_t expected = 0;
        for (uint32_t i = 0; i < particles.size(); ++i) {
            settings.materialSize = 1.0f + 0.5f * float(particles[i].emitter - 1);
            const bool listedSlot = std::find(list.begin(), list.begin() + listed, i) != list.begin() + listed;
            // The main pass needs the slot on the list as well as accepted by the record rules; a
            // shadow map needs only the rules, which include the mask.
            const bool drawn = PointRef::Generate(particles[i], i, settings).has_value() && (!mainPass || listedSlot);
            EXPECT_EQ(drawn, gpu.count(i) == 1) << "slot " << i;
            expected += drawn;
        }
        EXPECT_GT(expected, 15u);
        EXPECT_EQ(gpu.size(), expected);
    }
    // The emitter is local to this test and the renderer is not, so the pointer is cleared before
    // the emitter goes.
    Renderer().SetParentEmitter(nullptr);
}

TEST_F(PointRendererGpuTest, DepthOfFieldDrawsThroughItsBlurVolume)
{
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    // Counts the cache's volumes that are locked at the moment, and so lent out.
    auto lentVolumes = [&cache] {
        int n = 0;
        for (auto* entry : cache.GetVolumeTextureList()) n += entry->IsLocked();
        return n;
    };
    const int before = lentVolumes();
    PointRef::Particle p;
    p.position[2] = 3.0f;
    p.size = 30.0f;
    Fill({p});
    // Focus at the particle's own distance of 3, so the sprite should come out sharp and bright
    // although it passes through the blur volume.
    m_context->m_dofParams[0] = 3.0f;
    m_context->m_dofParams[1] = 1.0f;
    struct Case {
        int32_t setting;
        uint32_t edge;
    };
    // The setting is brought to an edge the volume can have: -5 comes up to 8 and 20 comes down to
    // 16. The depth stays at 16 slices for all of them.
    for (const Case c : {Case{16, 16}, Case{-5, 8}, Case{20, 16}}) {
        SCOPED_TRACE(c.setting);
        m_target->Clear(0, 0, 0, 1);
        Renderer().m_dofAmount.SetValue(1.0f);
        Renderer().m_dofTextureSize = c.setting;
        Renderer().SetParticleBuffers(m_context.get(), &m_buffers);
        Renderer().ExecutePostLighting(m_context.get(), m_manager);
        ASSERT_NE(Renderer().GetDofTexture(), nullptr);
        EXPECT_EQ(Renderer().GetDofTexture()->GetDesc().Width, c.edge);
        EXPECT_EQ(Renderer().GetDofTexture()->GetDesc().Depth, 16u);
        // Each round changes the size, and the volume of the round before must have been returned,
        // or the count would grow with every case.
        EXPECT_EQ(lentVolumes(), before + 1) << "one volume, the earlier size given back";
        Draw();
        const auto frame = ReadPixels();
        EXPECT_GT(Pixel(frame, kSize / 2, kSize / 2).r, 200) << "the in-focus sprite is drawn";
    }
    Renderer().ReleaseFrameResources();
    EXPECT_EQ(Renderer().GetDofTexture(), nullptr);
    EXPECT_EQ(lentVolumes(), before);
    Renderer().m_dofTextureSize = 300; // (not built: its blur takes seconds on a software device)
    EXPECT_EQ(Renderer().GetDofTextureEdge(), 256u);
}

TEST_F(PointRendererGpuTest, ALightingTargetInTheSetLightsTheSprites)
{
    PointRef::Particle p;
    p.position[2] = 3.0f;
    p.size = 30.0f;
    Fill({p});
    D3D11::RenderTarget* lighting = m_buffers.EnsureLightingTexture(4);
    ASSERT_NE(lighting, nullptr);
    // A uniform colour, so it does not matter which texel belongs to the particle. The white
    // sprite then shows the light itself: 0.5, 1 and 0.25 of 255 are 128, 255 and 64.
    lighting->Clear(0.5f, 1.0f, 0.25f, 1.0f);
    Draw();
    const auto centre = Pixel(ReadPixels(), kSize / 2, kSize / 2);
    EXPECT_NEAR(centre.r, 128, 3);
    EXPECT_NEAR(centre.g, 255, 3);
    EXPECT_NEAR(centre.b, 64, 3);
}

TEST_F(PointRendererGpuTest, ShadowMapsTakeTheSpritesWhileCastShadowsIsSet)
{
    PointRef::Particle p;
    p.position[2] = 3.0f;
    p.size = 30.0f;
    Fill({p});
    for (int32_t cast : {0, 1}) {
        SCOPED_TRACE(cast);
        m_target->Clear(0, 0, 0, 1);
        Renderer().m_castShadows = cast;
        EXPECT_EQ(Renderer().WantsRenderPass(Fwd::ParticleGPURenderNode::kShadowMapPass), cast == 1);
        EXPECT_TRUE(Renderer().WantsRenderPass(Fwd::ParticleGPURenderNode::kMainPass));
        EXPECT_FALSE(Renderer().WantsRenderPass(0));
        Renderer().SetParticleBuffers(m_context.get(), &m_buffers);
        // Called even when the renderer does not ask for the pass: it must then draw nothing on
        // its own account, without relying on the caller to check WantsRenderPass.
        Renderer().DrawPass(m_context.get(), Fwd::ParticleGPURenderNode::kShadowMapPass);
        const auto frame = ReadPixels();
        EXPECT_EQ(Pixel(frame, kSize / 2, kSize / 2).r > 0, cast == 1);
        EXPECT_EQ(Pixel(frame, 2, 2).r, 0);
    }
}

TEST_F(PointRendererGpuTest, SoftDepthClippingFadesParticlesBehindTheOpaqueDepth)
{
    // Opaque depth 0.5 everywhere: z = 5 in the fixture's view (z 0..10).
    Core::Ref<D3D11::DepthStencil> depth(new D3D11::DepthStencil());
    ASSERT_TRUE(depth->Create(kSize, kSize, Platform::Gpu::FORMAT_D24_UNORM_S8_UINT, 1));
    depth->Clear(0.5f);
    m_layer->m_depthStencil = depth;
    PointRef::Particle front, behind;
    front.position[2] = 3.0f;
    behind.position[2] = 7.0f;
    // Slot 0 lies in front of the opaque depth (0.3 against 0.5) and slot 1 behind it (0.7).
    Fill({front, behind});
    for (int32_t soft : {0, 1}) {
        SCOPED_TRACE(soft);
        Renderer().m_softDepthClipping = soft;
        const auto records = Records();
        EXPECT_EQ(records.count(0), 1u);
        // With clipping on, the hidden particle gets no record at all, so it is gone before any
        // drawing.
        EXPECT_EQ(records.count(1), soft ? 0u : 1u);
    }
    // The layer is detached from the depth buffer before the local reference to it ends.
    m_layer->m_depthStencil = nullptr;
}

TEST_F(PointRendererGpuTest, DofSpritesCoverTheSpriteInFrontOfTheOpaqueDepth)
{
    // A perspective view down +z (near 1, far 100, 90 degrees), one white
    // sprite at z = 10 in the middle. The bokeh sprites carry each covered
    // pixel with the particle's view depth, its blur and its linear colour
    // x 10 weighted by (1 - blur) x 0.95 + 0.05.
    const float n = kPerspectiveNear, f = kPerspectiveFar;
    const Core::Matrix44 savedProjection = UsePerspectiveView();
    // The depth that the perspective projection stores for a view distance z, so a wall can be
    // cleared to the right value. A wall at 90 gives about 0.999 and one at 5 about 0.808, on
    // either side of the sprite's 0.909 at z = 10.
    auto depthOf = [&](float z) { return f / (f - n) - n * f / ((f - n) * z); };
    PointRef::Particle p;
    p.position[2] = 10.0f;
    p.size = 200.0f;
    Fill({p});
    Renderer().SetParticleBuffers(m_context.get(), &m_buffers);

    struct Case {
        const char* name;
        float wall;       // the opaque depth's view distance; 0: no depth buffer
        float focusPlane; // in-focus range 0, focus range 5
        bool sprites;
        // The expected blur is the distance from the focus plane over the focus range: |10 - 12.5|
        // / 5 = 0.5, and 0 when the plane is at 10.
        float blur;
    };
    const Case cases[] = {
            {"no readable depth", 0.0f, 10.0f, false, 0.0f},
            {"in focus before a far wall", 90.0f, 10.0f, true, 0.0f},
            {"half out of focus", 90.0f, 12.5f, true, 0.5f},
            {"behind a near wall", 5.0f, 10.0f, false, 0.0f},
    };
    auto& cache = *m_device->GetRenderTargetCache();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core::Ref<D3D11::DepthStencil> depth;
        if (c.wall > 0.0f) {
            depth = Core::Ref<D3D11::DepthStencil>(new D3D11::DepthStencil());
            ASSERT_TRUE(depth->Create(kSize, kSize, Platform::Gpu::FORMAT_D24_UNORM_S8_UINT, 1));
            depth->Clear(depthOf(c.wall));
        }
        m_layer->m_depthStencil = depth.Get();
        m_context->m_dofParams[0] = c.focusPlane;
        m_context->m_dofParams[1] = 5.0f;
        m_context->m_dofParams[2] = 0.0f;
        const int lent = CountLent(cache);
        D3D11::StructuredBuffer* sprites = Renderer().GenerateParticleDofSprites(m_context.get());
        // Detached right after the call, ahead of the assertions, which may leave the test while
        // the depth buffer is still local to this round.
        m_layer->m_depthStencil = nullptr;
        if (c.wall <= 0.0f) {
            // Without a depth buffer there is nothing to test the sprite against, and the result
            // is null, not an empty buffer. A sprite hidden by the wall gives the other outcome: a
            // buffer with a count of 0.
            EXPECT_EQ(sprites, nullptr);
            continue;
        }
        ASSERT_NE(sprites, nullptr);
        EXPECT_EQ(CountLent(cache), lent + 1) << "only the sprites stay borrowed";
        const uint32_t count = PointCounter(sprites);
        const auto records = TessTest::ReadBack<std::array<uint32_t, 4>>(sprites);
        // The caller owns the loan and returns it once the count and the contents have been read;
        // the next round's lent count starts from there.
        Fwd::ParticleRender::GiveBack(sprites);
        if (!c.sprites) {
            EXPECT_EQ(count, 0u);
            continue;
        }
        ASSERT_GT(count, 4u);
        ASSERT_LE(count, records.size());
        // The blur lowers the weight from 1 in focus to 0.525 at a blur of 0.5; it never falls
        // below 0.05 for blurs up to 1.
        const float weight = (1.0f - c.blur) * 0.95f + 0.05f;
        float most = 0.0f;
        for (uint32_t i = 0; i < count; ++i) {
            const auto& r = records[i];
            // A record's first word holds the pixel, x in the lower half and y in the upper one.
            // The other halves hold view depth and blur, then red, and alpha at the top of the
            // last word.
            const int x = int(r[0] & 0xFFFF), y = int(r[0] >> 16);
            // 2x + 1 - 64 is twice the distance of the pixel's centre from the middle of the
            // target, so the limit of 32 keeps x within 16 to 47 without any fractions.
            EXPECT_LE(std::abs(2 * x + 1 - int(kSize)), int(kSize) / 2) << x;
            EXPECT_LE(std::abs(2 * y + 1 - int(kSize)), int(kSize) / 2) << y;
            EXPECT_NEAR(Core::HalfToFloat(uint16_t(r[1] & 0xFFFF)), 10.0f, 0.05f) << "view depth";
            EXPECT_NEAR(Core::HalfToFloat(uint16_t(r[1] >> 16)), c.blur, 0.01f) << "blur";
            const float alpha = Core::HalfToFloat(uint16_t(r[3] >> 16));
            EXPECT_GT(alpha, 0.0f);
            EXPECT_LE(alpha, 10.0f * weight + 0.02f);
            // White in linear light: every channel is the alpha.
            EXPECT_NEAR(Core::HalfToFloat(uint16_t(r[2] & 0xFFFF)), alpha, 0.02f * alpha + 0.01f) << "red";
            // The largest alpha found, used after the loop: the limits on single pixels would also
            // hold for a sprite that is faint everywhere.
            most = std::max(most, alpha);
        }
        EXPECT_GT(most, 5.0f * weight) << "the sprite's middle is nearly opaque";
    }
    m_context->m_projection = savedProjection;
    m_context->UpdateViewMatrices();
}

TEST_F(PointRendererGpuTest, TheBokehBlurSplatsTheSpritesOfItsLinkedPointRenderers)
{
    // A black frame, opaque depth 8 left of the middle and 40 right of it;
    // a big white sprite at z = 30 in the middle of a perspective view
    // (near 1, far 100), far out of focus (plane 8, range 4): hidden on the
    // left, its bokeh sprites lift the right half near the middle.
    const float n = kPerspectiveNear, f = kPerspectiveFar;
    const Core::Matrix44 savedProjection = UsePerspectiveView();
    const float dof[4] = {8.0f, 4.0f, 1.6f, 1.0f};
    std::copy(dof, dof + 4, m_context->m_dofParams);
    PointRef::Particle p;
    p.position[2] = 30.0f;
    p.size = 400.0f;
    Fill({p});
    Renderer().SetParticleBuffers(m_context.get(), &m_buffers);
    auto& cache = *m_device->GetRenderTargetCache();
    // A plain white square serves as the bokeh shape, so the shape itself does not remove any
    // light.
    D3D11::RenderTarget* disc = cache.GetRenderTarget(16, 16, Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
    ASSERT_NE(disc, nullptr);
    disc->Clear(1, 1, 1, 1);
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "linked" : "not linked");
        // A fresh colour and depth pair for every round, since the effect writes its result into
        // the layer's colour target.
        m_layer->m_colourTarget = cache.GetRenderTarget(int32_t(kSize), int32_t(kSize),
                                                        Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        ASSERT_NE(m_layer->m_colourTarget, nullptr);
        m_layer->m_colourTarget->Clear(0, 0, 0, 1);
        m_layer->m_depthStencil = cache.GetDepthStencil(int32_t(kSize), int32_t(kSize), Platform::Gpu::FORMAT_D32_FLOAT, 1);
        ASSERT_NE(m_layer->m_depthStencil, nullptr);
        // Written texel by texel because the two halves differ. With the projection's formula the
        // near half gets about 0.884 and the far half 0.985; the sprite at z = 30 has 0.976,
        // behind the one and in front of the other.
        std::vector<float> depth(size_t(kSize) * kSize);
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x)
                depth[size_t(y) * kSize + x] = f / (f - n) * (1.0f - n / (x < kSize / 2 ? 8.0f : 40.0f));
        Context()->UpdateSubresource(m_layer->m_depthStencil->GetTexture()->GetTexture(), 0, nullptr, depth.data(),
                                     kSize * 4, 0);
        Fwd::BokehDepthOfFieldPostProcess bokeh;
        bokeh.m_blurSize.SetValue(50);
        bokeh.m_bokehTexture = disc->GetTexture();
        // The link is the one difference between the two rounds, so light that appears in the
        // second comes from the particles.
        if (linked) bokeh.m_particleRenderNodes.AddLink(&Renderer());
        bokeh.ApplyPostProcess(m_context.get(), m_manager);
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(),
                                                       m_layer->m_colourTarget->GetTexture()->GetTexture());
        std::vector<float> texels(size_t(kSize) * kSize * 4);
        ASSERT_GE(bytes.size(), texels.size() * 4);
        std::memcpy(texels.data(), bytes.data(), texels.size() * 4);
        float left = 0.0f, right = 0.0f;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const float r = texels[(size_t(y) * kSize + x) * 4];
                ASSERT_TRUE(std::isfinite(r));
                // Leaves out the eight columns beside the middle, where blur from the visible half
                // may spill over.
                if (x < kSize / 2 - 8) left += r;
                if (x >= kSize / 2) right += r;
            }
        EXPECT_LT(left, 0.01f) << "the sprite is hidden behind the near depth";
        if (linked) EXPECT_GT(right, 1.0f) << "the particle's bokeh";
        else EXPECT_LT(right, 0.01f) << "a black frame without particles stays black";
        // Links are cleared and borrowed resources given back while the device and the linked
        // renderer are still there; then the layer's targets return to the cache and the layer
        // forgets them.
        bokeh.m_particleRenderNodes.ClearLinks();
        bokeh.ReleaseFrameResources();
        cache.UnlockRenderTarget(m_layer->m_colourTarget);
        cache.UnlockCacheEntry(cache.GetDepthStencilList(), m_layer->m_depthStencil);
        m_layer->m_colourTarget = nullptr;
        m_layer->m_depthStencil = nullptr;
    }
    cache.UnlockRenderTarget(disc);
    m_context->m_projection = savedProjection;
    m_context->UpdateViewMatrices();
}

TEST_F(PointRendererGpuTest, ALinkedImageNodesPictureReplacesTheParticleTexture)
{
    // A single blue texel, so the whole sprite turns blue wherever it is sampled.
    const uint8_t blue[4] = {0, 0, 255, 255};
    Core::Ref<D3D11::Texture> picture(new D3D11::Texture());
    ASSERT_TRUE(picture->Create(1, 1, 1, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, false, blue, 4,
                                Platform::Gpu::FORMAT_R8G8B8A8_UNORM, false, Platform::Gpu::FORMAT_R8G8B8A8_UNORM));
    Fwd::ImagePlaneNode plane;
    plane.SetEndTime(1000000);
    plane.SetOwnTexture(picture);
    PointRef::Particle p;
    p.position[2] = 3.0f;
    p.size = 30.0f;
    Fill({p});
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked);
        m_target->Clear(0, 0, 0, 1);
        if (linked) Renderer().m_imageNode.AddLink(&plane);
        Draw();
        const auto centre = Pixel(ReadPixels(), kSize / 2, kSize / 2);
        EXPECT_EQ(centre.r > 200, !linked) << "white without, blue with the picture";
        // Blue is high in both rounds, since white has it too. It shows that the sprite is still
        // drawn when red disappears.
        EXPECT_GT(centre.b, 200);
    }
    // The image node is local to this test and the renderer is not, so the link has to go first.
    Renderer().m_imageNode.ClearLinks();
    plane.SetOwnTexture(nullptr);
}

TEST_F(PointRendererGpuTest, PointsRenderIntoTargetsTheCallerGives)
{
    PointRef::Particle p;
    p.position[2] = 3.0f;
    p.size = 30.0f;
    Fill({p});
    Core::Ref<D3D11::RenderTarget> colour(new D3D11::RenderTarget()), velocity(new D3D11::RenderTarget());
    // Half the size of the fixture's target, so the draw has to take its viewport from the targets
    // it is given.
    ASSERT_TRUE(colour->Create(32, 32, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    ASSERT_TRUE(velocity->Create(32, 32, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    colour->Clear(0, 0, 0, 0);
    velocity->Clear(0, 0, 0, 0);
    D3D11::RenderTarget* colours[] = {colour.Get()};
    D3D11::RenderTarget* velocities[] = {velocity.Get()};
    Renderer().SetParticleBuffers(m_context.get(), &m_buffers);
    // A billboard turned a quarter about the view axis: the square stays a
    // square, the alpha is halved.
    Core::Matrix44 quarter;
    // Rotation by 90 degrees, x to y and y to -x. It turns the square onto itself, so the checks
    // on the centre and the corner hold while the matrix is still not the identity.
    quarter.m[0][0] = quarter.m[1][1] = 0.0f;
    quarter.m[0][1] = 1.0f;
    quarter.m[1][0] = -1.0f;
    Renderer().RenderPointsToTargets(m_context.get(), colours, 1, velocities, 1, true, 0.5f, 1.0f, quarter);
    const auto drawn = ReadPixels(colour.Get());
    const auto centre = drawn.at(16 * 32 + 16);
    EXPECT_NEAR(centre.r, 128, 3) << "white at half alpha over black";
    EXPECT_EQ(drawn.at(1 * 32 + 1).r, 0);
    EXPECT_NEAR(ReadPixels(velocity.Get()).at(16 * 32 + 16).a, 128, 3) << "the velocity target takes the alpha";
    EXPECT_EQ(ReadPixels().at(0).r, 0) << "the fixture's own target is untouched";
}

TEST_F(PointRendererGpuTest, PointsSplatIntoTheVolumeSlicesAroundTheirOwn)
{
    // The volume's box is clip space (view and projection identity): a
    // white particle's sprite goes into its own slice and f on either side,
    // f = "Particle Size" rounded up from 0.01, its alpha falling off as
    // 1.2 - 0.7 (2w - 1)^2 across the 2f + 1 slices; slices past the
    // volume's ends are dropped.
    EXPECT_EQ(Fwd::ParticleGPUSortedPointRenderNode::VolumeSliceSpread(0.0f), 0);
    EXPECT_EQ(Fwd::ParticleGPUSortedPointRenderNode::VolumeSliceSpread(0.01f), 1);
    EXPECT_EQ(Fwd::ParticleGPUSortedPointRenderNode::VolumeSliceSpread(2.5f), 3);
    EXPECT_EQ(Fwd::ParticleGPUSortedPointRenderNode::VolumeSliceSpread(-1.0f), 0);
    EXPECT_EQ(Fwd::ParticleGPUSortedPointRenderNode::VolumeSliceSpread(std::nanf("")), 0);

    constexpr uint32_t kEdge = 16;
    // The expected alpha of the slice k steps from the particle's own. The profile is not
    // symmetric, since w runs from 0 to 2 spread / (2 spread + 1). For a spread of 1 the slices
    // -1, 0 and 1 have w = 0, 1/3 and 2/3, giving 0.5, then 1.12 clamped to 1 for both others.
    const auto falloff = [](int k, int spread) {
        const float total = float(2 * spread + 1);
        const float w = (float(k) + std::floor(total * 0.5f)) / total, d = 2.0f * w - 1.0f;
        return std::clamp(1.2f - 0.7f * d * d, 0.0f, 1.0f);
    };
    // The box runs from -1 to 1 over 16 slices: z = 0.03 falls at 1.03 / 2 x 16 = 8.24, slice 8,
    // and -0.95 at 0.4, slice 0. In the last case the three slices before the first one do not
    // exist.
    const struct {
        const char* name;
        float particleSize, z;
        int ownSlice, spread;
    } cases[] = {
        {"one batch", 0.3f, 0.03f, 8, 1},
        {"two batches", 2.5f, 0.03f, 8, 3},
        {"at the first slice", 2.5f, -0.95f, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PointRef::Particle p;
        p.position[2] = c.z;
        Renderer().m_particleSize.SetValue(c.particleSize);
        // Raised so that the limit on screen size does not cut the extent measured below, which
        // would spoil the scaling.
        Renderer().m_screenSizeMax.SetValue(1000.0f);
        // The sprite's half extent made 0.5 whatever the size envelope
        // makes of a particle's size: it covers the volume's middle texels.
        Fill({p});
        const auto records = Records(false);
        ASSERT_EQ(records.size(), 1u);
        ASSERT_GT(records.begin()->second.size[0], 0.0f);
        // Size and extent are proportional, so one measured record is enough to find the size that
        // gives a half extent of 0.5. The particles are then uploaded again.
        p.size *= 0.5f / records.begin()->second.size[0];
        Fill({p});
        Core::Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
        ASSERT_TRUE(volume->CreateWithRenderTargets(kEdge, kEdge, kEdge, 1, Platform::Gpu::FORMAT_R8G8B8A8_UNORM,
                                                    Platform::Gpu::FORMAT_R8G8B8A8_UNORM));
        const float zero[4] = {0, 0, 0, 0};
        Context()->ClearRenderTargetView(volume->GetRenderTargetView(), zero);
        m_context->m_view.SetIdentity();
        m_context->m_projection.SetIdentity();
        m_context->UpdateViewMatrices();
        Renderer().SetParticleBuffers(m_context.get(), &m_buffers);
        Renderer().RenderPointsToVolume(m_context.get(), volume.Get(), nullptr, false, 1.0f, 1.0f, Core::Matrix44());
        const std::vector<uint8_t> texels = TessTest::ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture(), 0);
        ASSERT_EQ(texels.size(), size_t(kEdge) * kEdge * kEdge * 4);
        // The red byte of the middle texel of a slice: slices follow one another as 16 rows of 16
        // texels of four bytes.
        const auto red = [&](int slice) { return int(texels[((size_t(slice) * kEdge + kEdge / 2) * kEdge + kEdge / 2) * 4]); };
        int brightest = 0;
        for (int s = 0; s < int(kEdge); ++s) brightest = std::max(brightest, red(s));
        ASSERT_GT(brightest, 100);
        for (int s = 0; s < int(kEdge); ++s) {
            const int k = s - c.ownSlice;
            // Compared relative to the brightest slice, whose falloff is 1, so the test checks the
            // shape across slices and not the sprite's absolute brightness. Outside the spread it
            // expects 0.
            const float expected = std::abs(k) <= c.spread ? falloff(k, c.spread) : 0.0f;
            EXPECT_NEAR(float(red(s)) / float(brightest), expected, 0.02f) << "slice " << s;
        }
    }
}

TEST_F(PointRendererGpuTest, VolumetricShadowsDarkenParticlesBelowOthers)
{
    // A directional light shining down -y over the unit box; a cluster of
    // particles at y = 0.6 shades the particle below it, not the one aside.
    Scenegraph::LightRecord light;
    light.kind = Scenegraph::kLightDirectional;
    // With row vectors the second row is the light's y axis, set to (0, 0, 1), and the third its
    // direction, set to (0, -1, 0).
    light.transform.m[1][1] = light.transform.m[2][2] = 0.0f;
    light.transform.m[1][2] = 1.0f;  // y axis along +z
    light.transform.m[2][1] = -1.0f; // z axis (the direction) along -y
    const float white[4] = {1, 1, 1, 1};
    std::memcpy(light.colour, white, sizeof(white));
    light.range = 10.0f;
    std::vector<PointRef::Particle> particles;
    // Nine overlapping blockers around (0, 0.6, 0.5), right above the particle at y = -0.5. The
    // one at x = 0.7 has nothing over it and serves as the measure of full light.
    for (float x : {-0.05f, 0.0f, 0.05f})
        for (float z : {0.45f, 0.5f, 0.55f}) {
            PointRef::Particle blocker;
            blocker.position[0] = x;
            blocker.position[1] = 0.6f;
            blocker.position[2] = z;
            blocker.size = 10.0f;
            particles.push_back(blocker);
        }
    PointRef::Particle below, aside;
    below.position[1] = aside.position[1] = -0.5f;
    below.position[2] = aside.position[2] = 0.5f;
    aside.position[0] = 0.7f;
    below.size = aside.size = 10.0f;
    particles.push_back(below);
    particles.push_back(aside);
    Fill(particles);
    uint32_t px = 0, py = 0;
    // Writes px and py of the enclosing test, so each call replaces the last result. (0, -0.5)
    // becomes pixel (32, 48), since rows count downwards.
    auto pixelOf = [&](float x, float y) {
        px = uint32_t((x + 1.0f) * 0.5f * float(kSize));
        py = uint32_t((1.0f - y) * 0.5f * float(kSize));
    };
    for (bool shadows : {false, true}) {
        SCOPED_TRACE(shadows);
        m_target->Clear(0, 0, 0, 1);
        // Emptied first, so that both rounds have exactly one light.
        m_context->m_lights.SetCount(0);
        m_context->m_lights.PushBack(light);
        Renderer().m_volumetricShadows = shadows;
        Renderer().SetParticleBuffers(m_context.get(), &m_buffers);
        Renderer().ExecutePostLighting(m_context.get(), m_manager);
        EXPECT_EQ(Renderer().GetVolumeShadowTexture() != nullptr, shadows);
        Draw();
        const auto frame = ReadPixels();
        pixelOf(0.0f, -0.5f);
        const int shaded = Pixel(frame, px, py).g;
        pixelOf(0.7f, -0.5f);
        const int lit = Pixel(frame, px, py).g;
        EXPECT_GT(lit, 240);
        if (shadows) {
            // The upper limit shows that shadow falls there, the lower one that the particle is
            // drawn at all and not lost.
            EXPECT_LT(shaded, 160) << "under the cluster";
            EXPECT_GT(shaded, 40) << "drawn, in the light that gets through";
        }
        else EXPECT_GT(shaded, 240);
    }
    // On the ground plane y = -0.1, seen from above (view z = 5 - world y),
    // the shadow multiplies what is drawn under the cluster only.
    const Core::Matrix44 savedView = m_context->m_view;
    // World z becomes the vertical axis of the view and 5 - y its depth. That is why the points on
    // the ground are looked up below by x and z.
    Core::Matrix44 down;
    down.m[1][1] = 0.0f;
    down.m[1][2] = -1.0f;
    down.m[2][2] = 0.0f;
    down.m[2][1] = 1.0f;
    down.m[3][2] = 5.0f;
    m_context->m_view = down;
    m_context->UpdateViewMatrices();
    Renderer().m_castShadows = 1;
    Renderer().ExecutePostLighting(m_context.get(), m_manager);
    // White, because the shadow multiplies what is already there: unshadowed ground keeps its 255
    // and a shadow can only lower it.
    m_target->Clear(1, 1, 1, 1);
    EXPECT_TRUE(Renderer().ApplyVolumeShadow(m_context.get()));
    m_context->m_view = savedView;
    m_context->UpdateViewMatrices();
    {
        const auto ground = ReadPixels();
        pixelOf(0.0f, 0.5f); // world (0, z = 0.5) under the cluster
        EXPECT_LT(Pixel(ground, px, py).g, 160);
        pixelOf(0.7f, 0.5f);
        EXPECT_GT(Pixel(ground, px, py).g, 240);
    }
    Renderer().m_castShadows = 0;
    EXPECT_FALSE(Renderer().ApplyVolumeShadow(m_context.get())) << "only while Cast Shadows is set";

    // With "Lights" links only a linked light of the frame casts.
    Scenegraph::LightNode linked;
    // The frame's light record does not yet point at this node, so the link excludes it and no
    // shadow volume may be built.
    Renderer().m_lights.AddLink(&linked);
    Renderer().ExecutePostLighting(m_context.get(), m_manager);
    EXPECT_EQ(Renderer().GetVolumeShadowTexture(), nullptr) << "the frame's light is not linked";
    m_context->m_lights[0].lightNode = &linked;
    Renderer().ExecutePostLighting(m_context.get(), m_manager);
    EXPECT_NE(Renderer().GetVolumeShadowTexture(), nullptr);
    // Both the renderer's link and the light record point at a node local to this test, so both
    // are removed before it goes.
    Renderer().m_lights.ClearLinks();
    m_context->m_lights.SetCount(0);
    Renderer().ReleaseFrameResources();
    EXPECT_EQ(Renderer().GetVolumeShadowTexture(), nullptr);
}

TEST_F(PointRendererGpuTest, EverythingBorrowedGoesBackToTheCache)
{
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    Fill(PointSampleParticles());
    const int before = TessTest::CountLent(cache);
    {
        // A renderer of its own in an inner scope, so that its destructor runs before the last
        // count.
        Fwd::ParticleGPUSortedPointRenderNode renderer;
        // A sheet of several frames makes ExecutePostLighting build the frame palette, the one
        // loan expected to last.
        renderer.m_useTextureAnimation = 1;
        renderer.m_framesX = 2;
        renderer.m_framesY = 2;
        renderer.m_improvedSortAccuracy = 1;
        for (int frame = 0; frame < 3; ++frame) {
            renderer.SetParticleBuffers(m_context.get(), &m_buffers);
            renderer.ExecutePostLighting(m_context.get(), m_manager);
            renderer.DrawPass(m_context.get(), Fwd::ParticleGPURenderNode::kMainPass);
            renderer.m_castShadows = 1;
            // Both passes are drawn in every frame with the more accurate sort on, so that the
            // temporary buffers of each path are borrowed and must be back before the count.
            renderer.DrawPass(m_context.get(), Fwd::ParticleGPURenderNode::kShadowMapPass);
            // The frame palette stays across frames, nothing else.
            EXPECT_EQ(TessTest::CountLent(cache), before + 1) << "frame " << frame;
        }
        renderer.ReleaseFrameResources();
        EXPECT_EQ(TessTest::CountLent(cache), before);
        // Borrows the palette again after the explicit release, so the closing check tests the
        // destructor and not a renderer that already holds nothing.
        renderer.SetParticleBuffers(m_context.get(), &m_buffers);
        renderer.ExecutePostLighting(m_context.get(), m_manager);
        EXPECT_EQ(TessTest::CountLent(cache), before + 1);
    }
    EXPECT_EQ(TessTest::CountLent(cache), before) << "destruction returns the palette";
}

} // namespace
