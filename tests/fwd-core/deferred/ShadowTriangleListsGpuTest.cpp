// Triangle lists of ray-traced spot shadows: each texel lists the
// triangles that cover it and are not behind the conservative depth, and a
// frame with more covered texels than the node buffer holds leaves only
// valid lists behind.

#include "FwdTestSupport.h"
#include "GeometryTestSupport.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/deferred/ShadowTriangleLists.h"
#include "fwd/familybase/BaseGeometry.h"
#include "platform/os/QuitRequest.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cstring>
#include <set>

using namespace TessTest;
using Tessarine::Core::Matrix44;

namespace {

class TriangleSoup : public Fwd::RayTracingStructure {
public:
    explicit TriangleSoup(const std::vector<float>& positions)
        : m_geometry(MakeGeometry(positions, {}, Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST, uint32_t(positions.size() / 9)))
    {
    }
    void Bind(Fwd::BaseShader*) override { ++m_binds; }
    Fwd::BaseGeometry* GetTriangleGeometry() override { return m_geometry.Get(); }
    int m_binds = 0;

private:
    Ref<Fwd::BaseGeometry> m_geometry;
};

// Two triangles covering the square (-1, -1)..(1, 1) at depth z.
std::vector<float> Quad(float z)
{
    return {-1, -1, z, 1, -1, z, -1, 1, z, -1, 1, z, 1, -1, z, 1, 1, z};
}

class ShadowTriangleListsGpuTest : public FwdGpuFixture {
protected:
    // The light looks along +z over the square, depth 0..10.
    void Build(Fwd::RaytracedShadowsShader& lists, TriangleSoup& soup)
    {
        Matrix44 view, projection;
        view.SetIdentity();
        projection.SetOrthographic(2, 2, 0, 10);
        lists.RenderTriangleLists(m_context.get(), m_manager, &soup, view, projection);
        ASSERT_NE(lists.GetHeads(), nullptr);
        ASSERT_NE(lists.GetNodes(), nullptr);
        m_heads.resize(size_t(Fwd::RaytracedShadowsShader::kResolution) * Fwd::RaytracedShadowsShader::kResolution);
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), lists.GetHeads()->GetTexture());
        ASSERT_EQ(bytes.size(), m_heads.size() * 4);
        std::memcpy(m_heads.data(), bytes.data(), bytes.size());
        const std::vector<uint8_t> nodes = ReadBuffer(lists.GetNodes()->GetBuffer());
        m_nodes.resize(nodes.size() / 4);
        std::memcpy(m_nodes.data(), nodes.data(), nodes.size());
    }
    // The triangles listed at a texel; -1 marks a broken list.
    std::multiset<int> ListAt(uint32_t x, uint32_t y) const
    {
        std::multiset<int> found;
        uint32_t node = m_heads[size_t(y) * Fwd::RaytracedShadowsShader::kResolution + x];
        for (int steps = 0; node != 0xFFFFFFFFu; ++steps) {
            if (node >= m_nodes.size() / 2 || steps > 64) {
                found.insert(-1);
                break;
            }
            found.insert(int(m_nodes[node * 2]));
            node = m_nodes[node * 2 + 1];
        }
        return found;
    }

    // The lists of every 7th texel each way.
    std::vector<std::multiset<int>> SampledLists() const
    {
        std::vector<std::multiset<int>> lists;
        for (uint32_t y = 0; y < 512; y += 7)
            for (uint32_t x = 0; x < 512; x += 7) lists.push_back(ListAt(x, y));
        return lists;
    }

    std::vector<uint32_t> m_heads;
    std::vector<uint32_t> m_nodes;
};

// The wall, a nearer and a farther triangle.
std::vector<float> LayeredTriangles()
{
    std::vector<float> positions = Quad(5);                                   // 0, 1
    const std::vector<float> nearer = {-0.5f, -0.5f, 3, 0.5f, -0.5f, 3, 0, 0.5f, 3}; // 2
    const std::vector<float> behind = {-0.5f, -0.5f, 8, 0.5f, -0.5f, 8, 0, 0.5f, 8}; // 3
    positions.insert(positions.end(), nearer.begin(), nearer.end());
    positions.insert(positions.end(), behind.begin(), behind.end());
    return positions;
}

TEST_F(ShadowTriangleListsGpuTest, TexelsListTheTrianglesThatCanShadeThem)
{
    TriangleSoup soup(LayeredTriangles());
    Fwd::RaytracedShadowsShader lists;
    const Matrix44 view = m_context->m_view;
    Build(lists, soup);
    EXPECT_GT(soup.m_binds, 0);
    EXPECT_EQ(std::memcmp(&m_context->m_view, &view, sizeof view), 0);

    // Texel centre of (x, y) in the square: (x + 0.5) / 256 - 1, 1 - (y + 0.5) / 256.
    // Under the nearer triangle only it is listed: the wall and the far
    // triangle lie behind the nearest surface of the texel's neighbourhood.
    const std::multiset<int> centre = ListAt(256, 300); // (0.002, -0.17)
    EXPECT_EQ(centre, std::multiset<int>({2}));
    const std::multiset<int> corner = ListAt(10, 10);
    EXPECT_EQ(corner.size(), 1u);
    EXPECT_EQ(corner.count(0) + corner.count(1), 1u);
    size_t listed3 = 0;
    for (uint32_t y = 0; y < 512; y += 7)
        for (uint32_t x = 0; x < 512; x += 7) listed3 += ListAt(x, y).count(3);
    EXPECT_EQ(listed3, 0u);

    lists.ReleaseTriangleLists();
    EXPECT_EQ(lists.GetHeads(), nullptr);
}

// Drawn one triangle a draw, each triangle is listed under its own index
// (the primitive id of a draw counts from 0), as in one draw. Asked to
// quit before it, a draw in pieces is not begun: the frame is given up.
// (A quit that comes between the pieces stops the draw there, with a
// record: the player's signal table.)
TEST_F(ShadowTriangleListsGpuTest, TrianglesDrawnInPiecesAreListedAsInOneDraw)
{
    TriangleSoup soup(LayeredTriangles());
    Fwd::RaytracedShadowsShader lists;
    Build(lists, soup);
    const std::vector<std::multiset<int>> whole = SampledLists();
    struct Restore {
        ~Restore()
        {
            Fwd::BaseGeometry::SetMostPrimitivesPerDraw(0);
            Tessarine::Platform::ClearQuitRequest();
        }
    } restore;
    Fwd::BaseGeometry::SetMostPrimitivesPerDraw(1);
    Build(lists, soup);
    EXPECT_EQ(SampledLists(), whole);

    TessTest::LogCapture log(true);
    Tessarine::Platform::RequestQuit(0);
    Build(lists, soup);
    EXPECT_FALSE(log.Contains("Quit requested: a draw of 4 primitives"));
    for (const std::multiset<int>& list : SampledLists()) EXPECT_TRUE(list.empty()) << "no triangle is drawn";
}

// Three layers over every texel: 786,432 nodes asked of a 524,288-node
// buffer. What was written stays a valid list and nothing points past the
// buffer.
TEST_F(ShadowTriangleListsGpuTest, MoreNodesThanTheBufferHoldsLeaveOnlyValidLists)
{
    std::vector<float> positions;
    for (int layer = 0; layer < 3; ++layer) {
        const std::vector<float> quad = Quad(5);
        positions.insert(positions.end(), quad.begin(), quad.end());
    }
    TriangleSoup soup(positions);
    Fwd::RaytracedShadowsShader lists;
    Build(lists, soup);
    ASSERT_EQ(m_nodes.size(), size_t(Fwd::RaytracedShadowsShader::kMaxNodes) * 2);
    size_t broken = 0, listed = 0;
    for (uint32_t y = 0; y < 512; ++y)
        for (uint32_t x = 0; x < 512; ++x) {
            const std::multiset<int> list = ListAt(x, y);
            broken += list.count(-1);
            listed += list.size();
            for (int triangle : list) EXPECT_TRUE(triangle >= -1 && triangle < 6);
        }
    EXPECT_EQ(broken, 0u);
    EXPECT_EQ(listed, size_t(Fwd::RaytracedShadowsShader::kMaxNodes));
}

} // namespace
