// Image node inputs: which link's texture each getter answers with, the
// transforms they write, the enabled and time-range tests, the final answer
// of image-plane kinds, the output request of Resolve, and a bake lighting
// node (whose type number is a render-to-texture node's) yielding nothing.

#include "FwdTestSupport.h"

#include "d3d11/Texture.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwd/raytrace/BakeLightingNode.h"

#include <memory>

using namespace TessTest;

namespace {

using Tessarine::Core::Matrix44;

bool IsIdentity(const Matrix44& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

// A video-processing node with an output image (or none) and a second one.
class VideoNode : public Fwd::VideoProcessingBaseNode {
public:
    D3D11::Texture* GetOutputTexture() override { return m_output; }
    D3D11::Texture* GetSecondaryOutputTexture() override { return m_second; }
    D3D11::Texture* m_output = nullptr;
    D3D11::Texture* m_second = nullptr;
};

class ImageNodeInputGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        // A holder's & is its out-slot: take the holders' own addresses.
        for (Tessarine::Core::Ref<D3D11::Texture>* texture : {std::addressof(m_a), std::addressof(m_b)}) {
            *texture = Tessarine::Core::Ref<D3D11::Texture>(new D3D11::Texture());
            const uint8_t texel[4] = {1, 2, 3, 4};
            ASSERT_TRUE((*texture)->Create(1, 1, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texel, 4,
                                           Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN));
        }
        m_withOutput.m_output = m_a.Get();
        m_withOutput.m_second = m_b.Get();
        m_withOutput.m_worldMatrix.m[3][0] = 5.0f;
        m_rtt = std::make_unique<Fwd::RenderToTextureNode>();
        m_rtt->m_worldMatrix.m[3][1] = 7.0f;
        m_plane = std::make_unique<Fwd::ImagePlaneNode>(); // without a picture
        m_bake = std::make_unique<Fwd::BakeLightingNode>();
        m_bake->m_worldMatrix.m[3][2] = 3.0f;
        for (Tessarine::Scenegraph::BaseNode* node : std::initializer_list<Tessarine::Scenegraph::BaseNode*>{
                 &m_withOutput, &m_without, m_rtt.get(), m_plane.get(), m_bake.get()})
            node->SetEndTime(100000);
        m_context->m_time = 1.0f;
    }
    void TearDown() override
    {
        m_rtt.reset(); // its shared texture goes with the device
        m_plane.reset();
        m_bake.reset();
        m_a = nullptr;
        m_b = nullptr;
        FwdGpuFixture::TearDown();
    }
    Tessarine::Core::Ref<D3D11::Texture> m_a, m_b;
    VideoNode m_withOutput, m_without;
    std::unique_ptr<Fwd::RenderToTextureNode> m_rtt;
    std::unique_ptr<Fwd::ImagePlaneNode> m_plane;
    std::unique_ptr<Fwd::BakeLightingNode> m_bake;
};

TEST_F(ImageNodeInputGpuTest, GettersChooseTheirLink)
{
    Fwd::ImageNodeInput input("Texture Node");
    Matrix44 m;
    m.m[0][0] = 9.0f;
    EXPECT_EQ(input.GetTexture(), nullptr);
    EXPECT_EQ(input.GetTextureAndTransform(m_context.get(), &m), nullptr);
    EXPECT_TRUE(IsIdentity(m)) << "identity without links";
    EXPECT_EQ(input.GetLinkTexture(0, m_context.get(), &m), nullptr);
    EXPECT_EQ(input.GetMotionTexture(m_context.get()), nullptr);

    // First link without output passes on; the render-to-texture node always
    // yields (its transparent fallback before it rendered).
    input.AddLink(&m_without);
    input.AddLink(m_rtt.get());
    input.AddLink(&m_withOutput);
    EXPECT_EQ(input.GetTexture(), m_rtt->GetOutputTexture());
    ASSERT_NE(m_rtt->GetOutputTexture(), nullptr);
    // The last link that yields wins, with its transform.
    EXPECT_EQ(input.GetTextureAndTransform(m_context.get(), &m), m_a.Get());
    EXPECT_EQ(m.m[3][0], 5.0f);
    EXPECT_EQ(input.GetLinkTexture(1, m_context.get(), &m), m_rtt->GetOutputTexture());
    EXPECT_EQ(m.m[3][1], 7.0f);
    EXPECT_EQ(input.GetLinkTexture(3, m_context.get(), &m), nullptr) << "out of range";
    EXPECT_TRUE(IsIdentity(m));
    EXPECT_EQ(input.GetLinkSecondaryOutput(2, m_context.get()), m_b.Get());
    EXPECT_EQ(input.GetLinkSecondaryOutput(0, m_context.get()), nullptr) << "no output, no second";

    // Disabled or out of range: skipped; the last link yields nothing, so
    // the transform is identity while the texture is the earlier one.
    m_withOutput.m_enabled = 0;
    EXPECT_EQ(input.GetTextureAndTransform(m_context.get(), &m), m_rtt->GetOutputTexture());
    EXPECT_TRUE(IsIdentity(m));
    m_withOutput.m_enabled = 1;
    m_withOutput.SetStartTime(500);
    EXPECT_EQ(input.GetLinkTexture(2, m_context.get(), &m), nullptr);
    EXPECT_EQ(input.GetTexture(), m_rtt->GetOutputTexture()) << "GetTexture does not test the time";
    m_rtt->m_enabled = 0;
    EXPECT_EQ(input.GetTexture(), m_a.Get());
}

TEST_F(ImageNodeInputGpuTest, AnImagePlaneAnswersForTheWholeInput)
{
    Fwd::ImageNodeInput input("Texture Node");
    input.AddLink(m_plane.get());
    input.AddLink(&m_withOutput);
    EXPECT_EQ(input.GetTexture(), nullptr);
    Fwd::ImageNodeInput other("Texture Node");
    other.AddLink(&m_without);
    other.AddLink(&m_withOutput);
    EXPECT_EQ(other.GetTexture(), m_a.Get());
}

TEST_F(ImageNodeInputGpuTest, AcceptsImageKindsAndRequestsOutputs)
{
    Fwd::ImageNodeInput input("Texture Node");
    EXPECT_TRUE(input.AcceptsType(Fwd::RenderToTextureNode::kTypeId));
    EXPECT_TRUE(input.AcceptsType(Fwd::VideoProcessingBaseNode::kTypeId));
    EXPECT_FALSE(input.AcceptsType(Tessarine::Scenegraph::BaseNode::kTypeId * 1747)) << "2D images are not linked";
    EXPECT_FALSE(input.AcceptsType(Tessarine::Scenegraph::BaseNode::kTypeId));

    input.AddLink(&m_withOutput);
    input.AddLink(&m_without);
    m_without.m_enabled = 0;
    input.Resolve();
    EXPECT_EQ(m_withOutput.m_outputRequested, 1);
    EXPECT_EQ(m_without.m_outputRequested, 0);
}

// A bake lighting node (which once shared the render-to-texture node's type
// number) is not accepted, and linked all the same it hands out no image:
// every getter passes it by (the transform stays identity) and Resolve
// leaves it as it is.
TEST_F(ImageNodeInputGpuTest, ABakeLightingNodeYieldsNothing)
{
    Fwd::ImageNodeInput input("Texture Node");
    EXPECT_FALSE(input.AcceptsType(m_bake->GetTypeId()));
    input.AddLink(m_bake.get());
    input.Resolve();
    input.RequestMipMaps();
    Matrix44 m;
    EXPECT_EQ(input.GetTexture(), nullptr);
    EXPECT_EQ(input.GetLinkTexture(0, m_context.get(), &m), nullptr);
    EXPECT_TRUE(IsIdentity(m));
    EXPECT_EQ(input.GetTextureAndTransform(m_context.get(), &m), nullptr);
    EXPECT_TRUE(IsIdentity(m));
    EXPECT_EQ(input.GetMotionTexture(m_context.get()), nullptr);
    EXPECT_EQ(input.GetLinkSecondaryOutput(0, m_context.get()), nullptr);
    // A later link still answers.
    input.AddLink(&m_withOutput);
    EXPECT_EQ(input.GetTexture(), m_a.Get());
}

} // namespace
