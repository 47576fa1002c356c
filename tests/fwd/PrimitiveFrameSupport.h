#pragma once
// One frame of a primitive drawn with a linked material: the material's
// frame processing, the primitive's update and render at depth 5 in front
// of the fixture's orthographic camera, and the frame's pixels.
#include "FwdTestSupport.h"

#include "fwd/shading/MaterialNode.h"
#include "fwd/geometry/Primitive3DNode.h"

namespace TessTest {

class PrimitiveFrameGpuFixture : public FwdGpuFixture {
protected:
    std::vector<Rgba> PrimitiveFrame(Fwd::Primitive3DNode& primitive, Fwd::MaterialNode& material,
                                     const float background[4])
    {
        BeginFrame({0, 1}, background);
        material.ProcessFrame(m_context.get(), m_manager);
        primitive.Update(nullptr, m_context.get(), m_manager);
        primitive.m_worldMatrix.SetIdentity();
        primitive.m_worldMatrix.m[3][2] = 5.0f;
        primitive.m_previousWorldMatrix = primitive.m_worldMatrix;
        primitive.Render(m_context.get(), m_manager);
        RunFrame();
        std::vector<Rgba> pixels = ReadPixels();
        m_manager->ResetFrame();
        return pixels;
    }
};

} // namespace TessTest
