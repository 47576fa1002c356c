#pragma once
// Geometry tests: vertex-stream geometries made from position lists in clip
// space, instance sources of per-instance offsets, the effect of
// tests/data/fwd/geometry-draw.fx (additive grey per draw) and the CPU
// copies the builders leave in their buffers.
#include "FwdTestSupport.h"

#include "d3d11/IndexBuffer.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TessTest {

// Pixel edges of a 64 × 64 target in clip space (row 0 at the top).
inline float X(float px) { return px / 32.0f - 1.0f; }
inline float Y(float py) { return 1.0f - py / 32.0f; }

// The square [x0, x1) × [y0, y1) in pixels as four corners (strip order).
inline std::vector<float> Square(float x0, float y0, float x1, float y1)
{
    return {X(x0), Y(y0), 0.5f, X(x1), Y(y0), 0.5f, X(x0), Y(y1), 0.5f, X(x1), Y(y1), 0.5f};
}

inline Ref<Fwd::BaseShader> LoadTestEffect(const std::string& name)
{
    Ref<Fwd::BaseShader> shader(new Fwd::BaseShader());
    const std::string source = ReadTestData(name);
    EXPECT_FALSE(source.empty()) << name;
    EXPECT_TRUE(shader->CreateFromSource(name, source.c_str(), source.size(), nullptr, nullptr, 0))
        << shader->GetErrors();
    return shader;
}

// A vertex buffer of floats with its CPU copy.
inline D3D11::VertexBuffer* MakeVertexBuffer(const std::vector<float>& values)
{
    auto* buffer = new D3D11::VertexBuffer();
    EXPECT_TRUE(buffer->Create(uint32_t(values.size() * 4), false, values.data()));
    return buffer;
}

inline Fwd::VertexStreamDesc StreamDesc(const char* semantic, uint32_t index, Gpu::Format format, uint32_t stride)
{
    Fwd::VertexStreamDesc desc;
    desc.m_element.SemanticName = semantic;
    desc.m_element.SemanticIndex = index;
    desc.m_element.Format = format;
    desc.m_element.AlignedByteOffset = 0;
    desc.m_stride = stride;
    return desc;
}

// A geometry of float3 positions, with 32-bit indices when given.
inline Ref<Fwd::BaseGeometry> MakeGeometry(const std::vector<float>& positions, const std::vector<uint32_t>& indices,
                                           Gpu::PrimitiveTopology topology, uint32_t primitives)
{
    Ref<Fwd::BaseGeometry> geometry(new Fwd::BaseGeometry());
    Ref<D3D11::VertexBuffer> buffer(MakeVertexBuffer(positions));
    geometry->AddVertexStream(buffer, StreamDesc("POSITION", 0, Gpu::FORMAT_R32G32B32_FLOAT, 12));
    if (!indices.empty()) {
        Ref<D3D11::IndexBuffer> index(new D3D11::IndexBuffer());
        EXPECT_TRUE(index->Create(uint32_t(indices.size() * 4), false, indices.data(), false));
        geometry->SetIndexBuffer(index);
    }
    geometry->m_vertexCount = uint32_t(positions.size() / 3);
    geometry->m_primitiveCount = primitives;
    geometry->m_topology = topology;
    return geometry;
}

// An instance source: one float2 offset per instance, added with a
// per-vertex description as creators often do.
inline Ref<Fwd::BaseGeometry> MakeInstances(const std::vector<float>& offsets)
{
    Ref<Fwd::BaseGeometry> instances(new Fwd::BaseGeometry());
    Ref<D3D11::VertexBuffer> buffer(MakeVertexBuffer(offsets));
    instances->AddVertexStream(buffer, StreamDesc("TEXCOORD", 1, Gpu::FORMAT_R32G32_FLOAT, 8));
    instances->m_primitiveCount = uint32_t(offsets.size() / 2);
    return instances;
}

// The CPU copy of a stream's buffer as values of T.
template <class T>
std::vector<T> StreamValues(const Fwd::BaseGeometry& geometry, int stream)
{
    D3D11::VertexBuffer* buffer = geometry.m_streams[stream].m_buffer;
    std::vector<T> values(buffer->GetSize() / sizeof(T));
    if (buffer->GetData()) std::memcpy(values.data(), buffer->GetData(), values.size() * sizeof(T));
    return values;
}

inline std::vector<uint32_t> IndexValues(const Fwd::BaseGeometry& geometry)
{
    if (!geometry.m_indexBuffer) return {};
    std::vector<uint32_t> values(geometry.m_indexBuffer->GetSize() / 4);
    std::memcpy(values.data(), geometry.m_indexBuffer->GetData(), values.size() * 4);
    return values;
}

} // namespace TessTest
