// Binding by semantic: a compute effect declares standard semantics (in any
// case, with aliases) and writes what it received into a buffer, which the
// test reads back and compares with the render context's values.

#include "FwdTestSupport.h"

#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "scenegraph/Node.h"

#include <cstring>
#include <string>

using namespace TessTest;

namespace {

// Runs a compute effect whose variables are filled from a render context by semantic, and compares
// what the shader received with what the test put in. SetUp compiles the effect and binds an
// output buffer. A test then writes fields of the fixture's context and calls Dispatch, which runs
// one thread group and returns the buffer as floats, so expectations address values by float
// index. The last test compiles small effects of its own and asks only which kinds of semantic
// they read.
class SemanticBindingGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_shader.Reset(new Fwd::BaseShader());
        // The effect declares standard semantics and writes what it received into Out.
        const std::string effect = ReadTestData("fwd/semantic-dump.fx");
        // A fatal failure here or below ends SetUp. GoogleTest then skips the test body but still
        // runs TearDown, which may find m_out or m_shader still null.
        ASSERT_FALSE(effect.empty());
        ASSERT_TRUE(m_shader->CreateFromSource("dump.fx", effect.c_str(), effect.size(), nullptr, nullptr, 0))
            << m_shader->GetErrors();
        m_out.Reset(new D3D11::StructuredBuffer());
        // 20 elements of 16 bytes make 320 bytes, or 80 floats, enough for the highest index the
        // tests read, 71.
        ASSERT_TRUE(m_out->Create(20, 16, false, true, nullptr));
        m_shader->GetVariableByName("Out")->SetUnorderedAccessView(m_out->GetUnorderedAccessView());
        ASSERT_TRUE(m_shader->SetTechnique(m_shader->GetTechnique("Dump")));
    }
    // Releases the buffer and the shader before the base fixture is torn down, the reverse of
    // SetUp, so neither outlives what the base provides.
    void TearDown() override
    {
        m_out.Reset();
        m_shader.Reset();
        FwdGpuFixture::TearDown();
    }
    std::vector<float> Dispatch()
    {
        // The context's values are bound as part of this call: a test changes fields and
        // dispatches again, with no separate binding step.
        m_shader->DispatchAllPasses(*m_context, 1, 1, 1);
        std::vector<uint8_t> bytes = ReadBuffer(m_out->GetBuffer());
        std::vector<float> values(bytes.size() / 4);
        std::memcpy(values.data(), bytes.data(), values.size() * 4);
        return values;
    }

    Tessarine::Core::Ref<Fwd::BaseShader> m_shader;
    Tessarine::Core::Ref<D3D11::StructuredBuffer> m_out;
};

// An effect's own variables are found by the exact spelling of its declaration, while the standard
// table folds case and maps aliases to one entry. Its 0 means "not a standard semantic", which
// covers the empty string too.
TEST_F(SemanticBindingGpuTest, LookupIsExactWhileTheStandardTableIgnoresCase)
{
    EXPECT_NE(m_shader->GetVariableBySemantic("World"), nullptr);
    EXPECT_EQ(m_shader->GetVariableBySemantic("WORLD"), nullptr);
    EXPECT_NE(m_shader->GetVariableByName("Wvp"), nullptr);
    EXPECT_EQ(Fwd::BaseShader::LookupStandardSemantic("WORLD"), Fwd::BaseShader::LookupStandardSemantic("world"));
    EXPECT_EQ(Fwd::BaseShader::LookupStandardSemantic("eyepos"),
              Fwd::BaseShader::LookupStandardSemantic("CameraPosition"));
    EXPECT_EQ(Fwd::BaseShader::LookupStandardSemantic("NOTASTANDARDSEMANTIC"), 0u);
    EXPECT_EQ(Fwd::BaseShader::LookupStandardSemantic(""), 0u);
    // Every declared standard semantic is in the list, the unknown one is not.
    EXPECT_EQ(m_shader->GetStandardParameters().GetCount(), 30);
}

TEST_F(SemanticBindingGpuTest, EveryDeclaredSemanticReceivesItsContextValue)
{
    Fwd::RenderContext& c = *m_context;
    c.BeginFrame();
    c.m_world.m[3][0] = 1;
    c.m_world.m[3][1] = 2;
    c.m_world.m[3][2] = 3;
    c.m_view.m[3][2] = 10; // the eye 10 behind the origin
    c.m_projection.m[0][0] = 2;
    c.m_projection.m[1][1] = 4;
    c.m_projection.m[2][0] = 0.25f;
    c.m_projection.m[2][1] = 0.5f;
    // The combined matrices are derived from world, view and projection, so both updates must
    // follow the assignments above.
    c.UpdateViewMatrices();
    c.UpdateWorldMatrices();
    // Deliberately differs from the eye in the view matrix, (0, 0, -10): the eye entries must show
    // 4 and 6 from this field, and the view inverse must show -10.
    c.m_cameraPosition = Tessarine::Core::Vector3(4, 5, 6);
    c.m_time = 7.5f;
    c.m_previousTime = 7.0f;
    // A fog range of zero has no reciprocal; the shader is expected to get the finite value 1000
    // instead, as it is for the normal-map strength of 0 below.
    c.m_fogNear = c.m_fogFar = 10.0f;
    c.m_materialState.m_normalMapStrength = 0.0f;
    c.m_objectIndex = 9;
    c.m_nearPlane = 1.0f;
    c.m_farPlane = 3.0f;
    c.m_currentMultiViewIndex = 6;
    const float colour[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    std::copy(colour, colour + 4, c.m_materialState.m_colour);
    c.m_materialState.m_luminosity = 0.75f;
    Tessarine::Scenegraph::Node first, second;
    c.m_currentNode = &first;
    // Asking for the first node's id uses up 1. The second node is only made current, so the
    // dispatch itself has to give it id 2, which GetPickingNode(2) confirms afterwards.
    c.GetPickingNodeId(&first);
    c.m_currentNode = &second;
    Tessarine::Scenegraph::LightRecord light;
    // The light's matrix moves z by 5, so the world translation (1, 2, 3) ends at z = 8 in the
    // shadow matrix.
    light.viewProjection.m[3][2] = 5;
    c.m_lights.PushBack(light);
    c.m_materialState.m_displacementBias = 1;
    c.m_materialState.m_proceduralMode = 1;
    c.m_objectDeformContext.m_lineSilhouetteFade = 0.5f;
    c.m_cloneInstances.m_transform.m[3][0] = 7;
    c.m_cloneInstances.m_transform.m[3][2] = 9;
    // No previous clone transforms: the current ones stand in.
    const float cloneTransforms[4] = {11, 12, 13, 14};
    Tessarine::Core::Ref<D3D11::StructuredBuffer> clones(new D3D11::StructuredBuffer());
    ASSERT_TRUE(clones->Create(1, 16, false, false, cloneTransforms));
    c.m_cloneInstances.m_transformBuffer = clones;
    c.m_renderManager = m_manager;
    m_manager->m_viewportShadingMode = 3;
    c.m_pointShadowPositionAttenuation[0] = 2.5f;

    std::vector<float> v = Dispatch();
    ASSERT_GE(v.size(), 72u);
    // x is 2 + 3.25 = 5.25 and y is 8 + 6.5 = 14.5. The off-centre terms of the projection are
    // scaled by the view depth 13.
    const float wvpRow3[2] = {2 * 1 + 0.25f * 13, 4 * 2 + 0.5f * 13}; // (1, 2, 3 + 10) x projection
    struct Case {
        const char* what;
        int index;
        float expected;
    } cases[] = {
        {"world translation x", 0, 1},   {"world translation z", 2, 3},      {"wvp x", 4, wvpRow3[0]},
        {"wvp y", 5, wvpRow3[1]},        {"eye x", 8, 4},                     {"eye z", 10, 6},
        {"time", 11, 7.5f},              {"previous time", 12, 7.0f},        {"inverse fog range", 13, 1000},
        {"normal-map strength 0", 14, 1000}, {"object index", 15, 9},         {"back-project", 16, 1.5f},
        {"back-project", 17, -1.5f},     {"near", 18, 1},                     {"far", 19, 3},
        {"view offset x", 20, 2},        {"view offset y", 21, 1},           {"picking id", 22, 2},
        {"picking high word", 23, 0},    {"colour", 24, 0.1f},               {"colour a", 27, 0.4f},
        {"inv P00", 28, 0.5f},           {"inv P11", 29, 0.25f},              {"P20", 30, 0.25f},
        {"P21", 31, 0.5f},               {"left as single view", 32, 0.5f},  {"left P21", 35, 0.5f},
        {"luminosity", 36, 0.75f},       {"no views", 37, 0},                 {"unknown semantic untouched", 38, 0},
        {"US spelling is no semantic", 39, 0},         {"view inverse z", 42, -10},
        {"shadow world-view-projection x", 44, 1}, {"shadow world-view-projection z", 46, 3 + 5},
        {"right as single view", 48, 0.5f},
        {"displacement bias", 52, -0.5f},  {"select hardness default", 53, 10},
        {"clone UV stride default", 54, float(0x10000000)}, {"silhouette fade 100 v^2", 55, 25},
        {"interocular without panorama", 56, 0}, {"interocular near", 58, 0.1f}, {"interocular far", 59, 1},
        {"clone transform x", 60, 7}, {"clone transform z", 62, 9},
        {"previous clones fall back", 64, 11}, {"previous clones fall back w", 67, 14},
        {"frame-rate randomness", 68, 0.1f}, {"viewport shading mode", 69, 3},
        {"point shadow", 70, 2.5f}, {"procedural weight", 71, 1},
    };
    // Non-fatal checks, so one run reports all the mismatched entries by name.
    for (const Case& k : cases) EXPECT_FLOAT_EQ(v[size_t(k.index)], k.expected) << k.what;
    EXPECT_EQ(c.GetPickingNode(2), &second);
    EXPECT_EQ(c.GetPickingNode(3), nullptr);
    c.m_cloneInstances.Reset();
    // This mode lives on the render manager, not on the context, so it is put back once it has
    // been checked.
    m_manager->m_viewportShadingMode = 0;

    // With a non-zero strength the plain reciprocal arrives: 1 / 2 = 0.5.
    c.m_materialState.m_normalMapStrength = 2.0f;
    // With two views active, left and right read their own projections instead of sharing the
    // context's: 1 / 8 = 0.125 on the right, and 1 on the left, where 1 / 2 stood before.
    c.m_activeViewState.m_viewCount = 2;
    c.m_activeViewState.m_projections[1].m[0][0] = 8;
    v = Dispatch();
    EXPECT_FLOAT_EQ(v[14], 0.5f);
    EXPECT_FLOAT_EQ(v[48], 0.125f); // the second view's projection
    EXPECT_FLOAT_EQ(v[32], 1.0f);   // left: the first view's (identity) projection
}

// A draw over a layer's whole image may be kept from frame to frame only
// while it reads nothing of the frame but the camera and the viewport: one
// variable of any other standard semantic (a time, a fog colour, the
// world) says it may change.
TEST_F(SemanticBindingGpuTest, OnlyAnEffectOfViewSemanticsReadsTheViewAlone)
{
    EXPECT_FALSE(m_shader->ReadsViewSemanticsOnly()); // the dump effect reads the time, the world and more
    struct Case {
        const char* declaration;
        const char* use;
        bool viewOnly;
    };
    // An effect without standard semantics counts as view-only. The mixed-case spellings check
    // that classification ignores case, as the standard table does.
    const Case cases[] = {
        {"", "0", true},
        {"float2 Resolution : SCREENRESOLUTION; float Near : CAMERANEAR;", "Resolution.x + Near", true},
        {"float T : time;", "T", false},
        {"float4 Fog : fogcolour;", "Fog.x", false},
        {"float4x4 W : World;", "W[3][0]", false},
    };
    const std::string source = ReadTestData("fwd/view-semantics.fx");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        // The declaration and the expression using it enter the shared source as macros; the null
        // pair ends the list.
        const Tessarine::Platform::Gpu::ShaderMacro macros[] = {
                {"CASE_DECLARATION", c.declaration}, {"CASE_USE", c.use}, {nullptr, nullptr}};
        // The answer belongs to a compiled effect, so a new one is built for each case.
        Tessarine::Core::Ref<Fwd::BaseShader> effect(new Fwd::BaseShader());
        ASSERT_TRUE(effect->CreateFromSource("view-semantics.fx", source.c_str(), source.size(), nullptr, macros, 0))
            << effect->GetErrors();
        EXPECT_EQ(effect->ReadsViewSemanticsOnly(), c.viewOnly);
    }
}

} // namespace
