// Material textures from linked nodes: every node linked to a slot is asked
// in link order, enabled or not, and the last one that yields a texture
// replaces the slot's own; a slot whose links yield nothing keeps it (a bake
// lighting node, whose type number is a render-to-texture node's, too).

#include "FwdTestSupport.h"

#include "core/system/NodeInput.h"
#include "d3d11/Texture.h"
#include "fwd/images/ImagePlaneNode.h"
#include "fwd/familybase/LinkedTextures.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwd/raytrace/BakeLightingNode.h"

#include <memory>

using namespace TessTest;

namespace {

// A video node whose output the test sets by hand. Left at null it plays a node that has nothing
// to show yet is still asked.
class VideoNode : public Fwd::VideoProcessingBaseNode {
public:
    D3D11::Texture* GetOutputTexture() override { return m_output; }
    D3D11::Texture* m_output = nullptr;
};

// Each source gets a texture of its own, so comparing pointers is enough to tell which link filled
// the slot; the texel contents are the same and do not matter.
class LinkedTexturesGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        // std::addressof yields the address of the Ref itself, whatever the class's own operator&
        // may return.
        for (Tessarine::Core::Ref<D3D11::Texture>* texture :
             {std::addressof(m_own), std::addressof(m_planeTexture), std::addressof(m_videoTexture)}) {
            *texture = Tessarine::Core::Ref<D3D11::Texture>(new D3D11::Texture());
            const uint8_t texel[4] = {1, 2, 3, 4};
            ASSERT_TRUE((*texture)->Create(1, 1, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texel, 4,
                                           Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN));
        }
        m_plane = std::make_unique<Fwd::ImagePlaneNode>();
        m_plane->SetOwnTexture(m_planeTexture.Get());
        m_emptyPlane = std::make_unique<Fwd::ImagePlaneNode>();
        m_video.m_output = m_videoTexture.Get();
        m_rtt = std::make_unique<Fwd::RenderToTextureNode>();
        m_passThrough = std::make_unique<Fwd::RenderToTextureNode>();
        m_passThrough->m_passThrough = true;
        m_bake = std::make_unique<Fwd::BakeLightingNode>();
    }
    // Members would otherwise live on until the fixture's destructor, which runs after the base
    // TearDown. The nodes go first, then the textures they were given, and the base class last.
    void TearDown() override
    {
        m_plane.reset();
        m_emptyPlane.reset();
        m_rtt.reset();
        m_passThrough.reset();
        m_bake.reset();
        m_own = m_planeTexture = m_videoTexture = nullptr;
        FwdGpuFixture::TearDown();
    }

    Tessarine::Core::Ref<D3D11::Texture> m_own, m_planeTexture, m_videoTexture;
    std::unique_ptr<Fwd::ImagePlaneNode> m_plane, m_emptyPlane;
    VideoNode m_video, m_silentVideo;
    std::unique_ptr<Fwd::RenderToTextureNode> m_rtt, m_passThrough;
    std::unique_ptr<Fwd::BakeLightingNode> m_bake;
};

TEST_F(LinkedTexturesGpuTest, TheLastLinkThatYieldsATextureWins)
{
    using Node = Tessarine::Scenegraph::BaseNode;
    // With a null output the render-to-texture row would expect an empty slot and no longer test
    // that the node's texture replaces the slot's own.
    ASSERT_NE(m_rtt->GetOutputTexture(), nullptr);
    m_plane->m_enabled = 0; // asked all the same
    struct Case {
        const char* what;
        std::vector<Node*> links;
        D3D11::Texture* expected;
    } cases[] = {
        {"no links", {}, m_own.Get()},
        {"an image plane's own texture", {m_plane.get()}, m_planeTexture.Get()},
        {"an image plane without an image", {m_emptyPlane.get()}, m_own.Get()},
        {"the later of two", {m_plane.get(), &m_video}, m_videoTexture.Get()},
        {"the later of two, reversed", {&m_video, m_plane.get()}, m_planeTexture.Get()},
        {"a later link that yields nothing", {m_plane.get(), &m_silentVideo, m_emptyPlane.get()},
         m_planeTexture.Get()},
        {"a render-to-texture node", {m_rtt.get()}, m_rtt->GetOutputTexture()},
        {"a render-to-texture node passing through", {m_passThrough.get()}, m_own.Get()},
        {"a bake lighting node", {m_bake.get()}, m_own.Get()},
        {"a bake lighting node after an image plane", {m_plane.get(), m_bake.get()}, m_planeTexture.Get()},
    };
    for (const Case& c : cases) {
        // A new input for each row keeps the links of earlier rows out of it.
        Tessarine::Core::NodeInput input("Texture", 8);
        for (Node* node : c.links) input.AddLink(node);
        // The slot starts with its own texture, so the rows whose links yield nothing can tell
        // "kept" from "cleared".
        D3D11::Texture* slot = m_own.Get();
        Fwd::ResolveTextureSlot(slot, &input, true);
        EXPECT_EQ(slot, c.expected) << c.what;
    }
    // This node is linked in one row only and gives no texture there, so the mark comes from being
    // asked and not from having something to deliver.
    EXPECT_EQ(m_silentVideo.m_outputRequested, 1) << "a video node asked for its texture is marked as used";
}

} // namespace
