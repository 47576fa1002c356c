#pragma once
// An object for the "Object" inputs of field tests: one triangle mesh in
// structured buffers, always in its time range, answering as an object
// node. Without an instance (m_hasInstance false) it fills no record.
#include "FwdTestSupport.h"
#include "support/MeshDistanceReference.h"

#include "fwd/objectbase/ObjectNodeInput.h"
#include "scenegraph/BaseNode.h"

namespace TessTest {

class FieldTestObject : public Tessarine::Scenegraph::BaseNode, public Tessarine::Fwd::ObjectInstanceProvider {
public:
    explicit FieldTestObject(const TriangleMesh& mesh)
    {
        m_startTime = -100000;
        m_endTime = 100000;
        m_record.m_vertexBuffer = m_buffers.Make(mesh.PositionFloat4s());
        m_record.m_vertexNormalBuffer = m_buffers.Make(mesh.NormalFloat4s());
        m_record.m_triangleIndexBuffer = m_buffers.MakeIndices(mesh.indices);
        m_record.m_triangleCount = uint32_t(mesh.indices.size() / 3);
        mesh.Bounds(m_record.m_bounds);
    }
    uint32_t GetTypeId() const override { return 3 * Tessarine::Fwd::ObjectNodeInput::kObjectNode; }
    bool FillObjectInstance(Tessarine::Fwd::ObjectInstanceData& record, Tessarine::Fwd::RenderContext&, bool,
                            float) override
    {
        if (!m_hasInstance) return false;
        record = m_record;
        return true;
    }

    bool m_hasInstance = true;

private:
    TestMesh m_buffers;
    Tessarine::Fwd::ObjectInstanceData m_record;
};

} // namespace TessTest
