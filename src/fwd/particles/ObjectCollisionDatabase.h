#pragma once
// The triangles of up to 128 linked objects gathered into one world-space
// triangle list on the GPU, with a uniform 32 x 32 x 32 grid over their
// common bounds: per cell the list of triangles that touch it and the
// closest surface point to its centre, plus two coarser levels (16^3 and
// 8^3) of that closest-point field. The ray collision affector tests
// particles against the cell lists; the mesh attractor pulls them towards
// the closest points. Every buffer is borrowed from the render-target cache
// and given back by Release; the layout the readers see is in
// ObjectCollisionDatabaseCommon.fxh.

#include <cstdint>

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class BaseShader;
class ObjectNodeInput;
class RenderContext;
struct ObjectInstanceData;

class ObjectCollisionDatabase {
public:
    static constexpr uint32_t kLevelSize = 32;
    static constexpr uint32_t kCellCount = kLevelSize * kLevelSize * kLevelSize;
    static constexpr uint32_t kMaxObjects = 128;
    // Entries of the cells' triangle lists together.
    static constexpr uint32_t kIndexCapacity = 1048576;
    // The closest-point levels 32^3, 16^3 and 8^3, back to back.
    static constexpr uint32_t kClosestPointEntries = kCellCount + kCellCount / 8 + kCellCount / 64;
    static constexpr uint32_t kTriBytes = 48;

    ObjectCollisionDatabase();
    ~ObjectCollisionDatabase();
    ObjectCollisionDatabase(const ObjectCollisionDatabase&) = delete;
    ObjectCollisionDatabase& operator=(const ObjectCollisionDatabase&) = delete;

    // Gathers the linked objects at the context's time and builds the
    // database when it is empty (rebuild: Release first, and the triangles'
    // velocities come from the objects' motion; otherwise every triangle
    // moves at (0.0001, 0, 0)). A different triangle total rebuilds too.
    // Returns the triangle total (0 without objects, triangles or effect:
    // nothing is built).
    uint32_t Generate(RenderContext* context, ObjectNodeInput& objects, bool rebuild);
    // Gives every buffer back to the cache; the database is empty after.
    void Release();
    // The instance's buffers, triangle count and world matrices into the
    // effect (the previous matrix only with rebuild; else the world one).
    static void BindObject(const ObjectInstanceData& instance, BaseShader* effect, bool rebuild);
    // The database's buffers, LEVELSIZE and NUMTRIANGLES into a reader's
    // effect, each only where the effect declares it.
    void BindToEffect(BaseShader* effect) const;

    uint32_t GetTriangleCount() const { return m_triangleCount; }
    uint32_t GetLevelSize() const { return m_levelSize; }
    D3D11::StructuredBuffer* GetBoundsBuffer() const { return m_boundsBuffer; }
    D3D11::StructuredBuffer* GetTriangleBuffer() const { return m_triangleBuffer; }
    D3D11::StructuredBuffer* GetTriangleIndexBuffer() const { return m_triangleIndexBuffer; }
    D3D11::StructuredBuffer* GetCellTable() const { return m_cellTable; }
    D3D11::StructuredBuffer* GetClosestPoints() const { return m_closestPoints; }
    // The effect Generate uses: a replacement when set, else the class's.
    void SetEffect(BaseShader* effect) { m_activeShader = effect; }

private:
    bool Build(RenderContext* context, const ObjectInstanceData* instances, uint32_t count, uint32_t triangles,
               bool rebuild, BaseShader* effect);

    uint32_t m_triangleCount = 0;
    uint32_t m_levelSize = 0;
    D3D11::StructuredBuffer* m_boundsBuffer = nullptr;        // 8 int
    D3D11::StructuredBuffer* m_triangleBuffer = nullptr;      // Tri
    D3D11::StructuredBuffer* m_triangleIndexBuffer = nullptr; // kIndexCapacity uint
    D3D11::StructuredBuffer* m_cellTable = nullptr;           // kCellCount (offset, count)
    D3D11::StructuredBuffer* m_closestPoints = nullptr;       // kClosestPointEntries float4
    BaseShader* m_activeShader = nullptr;                     // not owned
    BaseShader* m_sharedShader = nullptr;                     // one reference on the class's
};

} // namespace Tessarine::Fwd
