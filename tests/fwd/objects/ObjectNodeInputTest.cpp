// The object node input: the kinds it accepts, links resolved only inside
// the linked node's time range at its local time, the first link that
// fills the record, and the render context's per-draw state and times put
// back whatever the node did to them.
#include "fwd/objectbase/ObjectNodeInput.h"

#include "fwd/render/RenderContext.h"
#include "scenegraph/BaseNode.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace Fwd = Tessarine::Fwd;
namespace D3D11 = Tessarine::D3D11;
using Fwd::ObjectNodeInput;

// Links hand-made nodes to an ObjectNodeInput and compares the filled record and the render
// context with known values. The buffers are made-up addresses that the code here only compares
// and never dereferences, so no graphics device is needed. Each node spoils the context on purpose
// while filling its record, and the fixture then checks that its marker values came back. The node
// also notes the local time it was called with, which tells a link that was never asked from one
// that refused.
D3D11::StructuredBuffer* FakeBuffer(uintptr_t n) { return reinterpret_cast<D3D11::StructuredBuffer*>(n * 16); }

// A node of a given type id that supplies a record: its own per-draw state
// (set with prepare) holds a deformed vertex buffer, its base buffer another.
class GeometryNode : public Tessarine::Scenegraph::BaseNode, public Fwd::ObjectInstanceProvider {
public:
    explicit GeometryNode(uint32_t typeId, bool hasGeometry = true) : m_typeId(typeId), m_hasGeometry(hasGeometry)
    {
        m_startTime = 150;
        m_endTime = 400;
    }
    uint32_t GetTypeId() const override { return m_typeId; }

    bool FillObjectInstance(Fwd::ObjectInstanceData& record, Fwd::RenderContext& context, bool prepare,
                            float localTime) override
    {
        // Noted before the geometry check, so a value still at -1 means that the input never
        // called this node. The context's time is spoiled before that check too, so a refusing
        // node also leaves something to put back.
        m_seenTime = localTime;
        // What a node's preparation may leave behind.
        context.m_time = 1234.0f;
        if (!m_hasGeometry) return false;
        // With prepare the buffer becomes 7. Without it, the base buffer 1 is used only if the
        // context holds none, so a 7 left over from an earlier call would show up in the next
        // record.
        if (prepare) context.m_objectDeformContext.m_objectPositionBuffer = FakeBuffer(7);
        if (!context.m_objectDeformContext.m_objectPositionBuffer)
            context.m_objectDeformContext.m_objectPositionBuffer = FakeBuffer(1);
        record.m_vertexBuffer = context.m_objectDeformContext.m_objectPositionBuffer;
        record.m_ownVertexBuffer = FakeBuffer(1);
        record.m_vertexCount = 3;
        record.m_triangleCount = 1;
        return true;
    }

    uint32_t m_typeId;
    bool m_hasGeometry;
    float m_seenTime = -1.0f;
};

class ObjectNodeInputTest : public ::testing::Test {
protected:
    ObjectNodeInputTest() : m_input("Source Object", 1000)
    {
        // The two times differ, so restoring one from the other would be noticed. Buffer 99 marks
        // state present before the call, while the position buffer starts null and has to be null
        // again afterwards.
        m_context.m_time = 2.0f;
        m_context.m_time2 = 3.0f;
        m_context.m_objectDeformContext.m_normalBuffer = FakeBuffer(99);
    }
    GeometryNode* Link(uint32_t typeId, bool hasGeometry = true)
    {
        // The input is given a bare pointer and m_nodes owns the node. Holding each by unique_ptr
        // keeps its address fixed when the vector grows.
        m_nodes.push_back(std::make_unique<GeometryNode>(typeId, hasGeometry));
        m_input.AddLink(m_nodes.back().get());
        return m_nodes.back().get();
    }
    void ExpectContextUnchanged()
    {
        EXPECT_EQ(m_context.m_time, 2.0f);
        EXPECT_EQ(m_context.m_time2, 3.0f);
        EXPECT_EQ(m_context.m_objectDeformContext.m_normalBuffer, FakeBuffer(99));
        EXPECT_EQ(m_context.m_objectDeformContext.m_objectPositionBuffer, nullptr);
    }

    ObjectNodeInput m_input;
    Fwd::RenderContext m_context;
    std::vector<std::unique_ptr<GeometryNode>> m_nodes;
};

TEST_F(ObjectNodeInputTest, AcceptsTheElevenKinds)
{
    EXPECT_EQ(m_input.GetNumAcceptedTypes(), 11u);
    for (uint32_t factor : {211u, 1973u, 2153u, 727u, 1993u, 1999u, 1627u, 2203u, 1907u, 2213u, 2089u})
        EXPECT_TRUE(m_input.AcceptsType(3 * factor)) << factor;
    // The id 3 alone is refused, so sharing that factor with the accepted ids is not enough.
    for (uint32_t other : {3u, 5u * 5u, 3u * 29u, 3u * 223u}) EXPECT_FALSE(m_input.AcceptsType(other)) << other;
}

TEST_F(ObjectNodeInputTest, LinksResolveInsideTheNodesTimeRange)
{
    struct Case {
        int32_t start, end;
        bool resolves;
        // The context's time of 2.0 is 200 in the units of the node's range. A start of 150 gives
        // (200 - 150) / 100 = 0.5. The range 150 to 200 fails because the end is exclusive, and
        // 200 to 300 resolves at 0 because the start is inclusive.
        float localTime;
    } cases[] = {{150, 400, true, 0.5f}, {250, 400, false, 0}, {150, 200, false, 0}, {200, 300, true, 0.0f}};
    for (const Case& c : cases) {
        ObjectNodeInput input("Source Object", 1000);
        GeometryNode node(3 * 211);
        node.m_startTime = c.start;
        node.m_endTime = c.end;
        input.AddLink(&node);
        Fwd::ObjectInstanceData record;
        EXPECT_EQ(input.GetObjectInstance(record, m_context, false, 0), c.resolves) << c.start << "-" << c.end;
        EXPECT_FLOAT_EQ(node.m_seenTime, c.resolves ? c.localTime : -1.0f) << c.start;
        ExpectContextUnchanged();
    }
}

TEST_F(ObjectNodeInputTest, FirstLinkThatFillsTheRecord)
{
    Fwd::ObjectInstanceData record;
    EXPECT_FALSE(m_input.GetFirstObjectInstance(record, m_context, true));
    EXPECT_FALSE(m_input.GetObjectInstance(record, m_context, true, 0));

    GeometryNode* disabled = Link(3 * 211);
    disabled->m_active = 0;
    // This node would fill a record if it were called, so a false result has to come from the
    // input's own check of the kind.
    Link(3 * 2089);                    // the particle mesh-wrap renderer: accepted, never supplies
    Link(3 * 1973, false);             // a primitive without geometry
    // It still has to take up index 3. Otherwise the good node linked next would move there and
    // the loop over indices 0 to 3 would succeed.
    Link(5 * 5);                       // no geometry kind at all
    Link(3 * 727);

    record.m_colour[0] = 0.5f;
    for (uint32_t i = 0; i < 4; ++i) EXPECT_FALSE(m_input.GetObjectInstance(record, m_context, true, i)) << i;
    EXPECT_EQ(record.m_vertexBuffer, nullptr) << "a failed link leaves the record as it was";
    EXPECT_EQ(record.m_colour[0], 0.5f);
    ExpectContextUnchanged();

    EXPECT_TRUE(m_input.GetFirstObjectInstance(record, m_context, true));
    EXPECT_EQ(record.m_vertexCount, 3u);
    ExpectContextUnchanged();
}

TEST_F(ObjectNodeInputTest, NodesOwnStateWinsOnlyWhenPrepared)
{
    Link(3 * 211);
    Fwd::ObjectInstanceData prepared, plain;
    // The prepared call comes first on purpose: if its buffer 7 stayed in the context, the plain
    // call after it would report 7 instead of 1.
    ASSERT_TRUE(m_input.GetObjectInstance(prepared, m_context, true, 0));
    ASSERT_TRUE(m_input.GetObjectInstance(plain, m_context, false, 0));
    EXPECT_EQ(prepared.m_vertexBuffer, FakeBuffer(7));
    EXPECT_EQ(prepared.m_ownVertexBuffer, FakeBuffer(1));
    EXPECT_EQ(plain.m_vertexBuffer, FakeBuffer(1));
    EXPECT_EQ(plain.m_ownVertexBuffer, FakeBuffer(1));
    // Defaults of a fresh record.
    Fwd::ObjectInstanceData fresh;
    EXPECT_EQ(fresh.m_colour[3], 1.0f);
    EXPECT_EQ(fresh.m_world.m[0][0], 1.0f);
    EXPECT_EQ(fresh.m_material, nullptr);
    ExpectContextUnchanged();
}

} // namespace
