// Object distance volumes: one build per (object, resolution), entries
// that keep their places when an object goes, the volume's placement
// around the object, the blur's pass count, the distances and signs made
// from a sphere's surface marks against the sphere itself, and whole
// builds from loaded models against their exact distances.

#include "FwdTestSupport.h"
#include "support/LogCapture.h"
#include "support/MeshDistanceReference.h"
#include "support/TempFolder.h"

#include "d3d11/VolumeTexture.h"
#include "fwd/objects/DistanceFieldCache.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "resource/Object.h"
#include "resource/ObjectImportProperties.h"

#include <cmath>
#include <cstring>

using namespace TessTest;
using Tessarine::Core::Matrix44;

namespace {

// An object layer with bounds and no meshes.
class BoundsOnlyLayer : public Tessarine::TessarineResource::ObjectLayer {
public:
    BoundsOnlyLayer(float lo, float hi) : ObjectLayer(nullptr)
    {
        for (int i = 0; i < 3; ++i) {
            m_boundsMin[i] = lo;
            m_boundsMax[i] = hi;
        }
    }
    void Draw(void*, void*, void*) override {}
};

class DistanceFieldCacheGpuTest : public FwdGpuFixture {
protected:
    void TearDown() override
    {
        Fwd::ObjectSDFCache::Clear();
        FwdGpuFixture::TearDown();
    }
};

TEST_F(DistanceFieldCacheGpuTest, OneBuildPerObjectAndResolutionAndPlacesKeptWhenAnObjectGoes)
{
    BoundsOnlyLayer a(-1, 1), b(0, 3);
    Fwd::ObjectSDF* first = Fwd::ObjectSDFCache::GetOrCreate(&a, 16, 16, 16);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->GetDistanceVolume(), nullptr);
    EXPECT_EQ(Fwd::ObjectSDFCache::GetOrCreate(&a, 16, 16, 16), first);
    Fwd::ObjectSDF* flatter = Fwd::ObjectSDFCache::GetOrCreate(&a, 16, 16, 8);
    EXPECT_NE(flatter, first);
    Fwd::ObjectSDF* other = Fwd::ObjectSDFCache::GetOrCreate(&b, 16, 16, 16);
    EXPECT_NE(other, first);
    EXPECT_EQ(Fwd::ObjectSDFCache::GetCount(), 3);
    EXPECT_EQ(Fwd::ObjectSDFCache::Find(&a, 16, 8, 16), nullptr);

    Fwd::ObjectSDFCache::RemoveObject(&a);
    EXPECT_EQ(Fwd::ObjectSDFCache::Find(&a, 16, 16, 16), nullptr);
    EXPECT_EQ(Fwd::ObjectSDFCache::Find(&a, 16, 16, 8), nullptr);
    EXPECT_EQ(Fwd::ObjectSDFCache::Find(&b, 16, 16, 16), other);
    EXPECT_EQ(Fwd::ObjectSDFCache::GetCount(), 3);
    // A new request after the removal builds again and appends.
    EXPECT_NE(Fwd::ObjectSDFCache::GetOrCreate(&a, 16, 16, 16), nullptr);
    EXPECT_EQ(Fwd::ObjectSDFCache::GetCount(), 4);
}

TEST(DistanceFieldPlacement, TheVolumeSpansTheBoundsGrownByTheMargin)
{
    // An object 2 units wide with a margin of 0.2: a 2.4-unit side whose
    // origin lies 0.2 below the object's minimum.
    const float lo[3] = {-1, 0, 3}, hi[3] = {1, 2, 5};
    const Matrix44 t = Fwd::ObjectSDF::VolumeTransform(lo, hi, 0.2f);
    struct Case {
        float p[3], unit[3];
    } cases[] = {
        {{-1.2f, -0.2f, 2.8f}, {0, 0, 0}},
        {{1.2f, 2.2f, 5.2f}, {1, 1, 1}},
        {{-1, 0, 3}, {0.2f / 2.4f, 0.2f / 2.4f, 0.2f / 2.4f}},
        {{0, 1, 4}, {0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases)
        for (int j = 0; j < 3; ++j) {
            const float v = c.p[0] * t.m[0][j] + c.p[1] * t.m[1][j] + c.p[2] * t.m[2][j] + t.m[3][j];
            EXPECT_NEAR(v, c.unit[j], 1e-5f) << c.p[0] << " axis " << j;
        }

    struct Blur {
        int32_t w, h, d, passes;
    } blurs[] = {{64, 64, 64, 32}, {256, 256, 256, 64}, {64, 64, 32, 26}, {1, 1, 1, 0}, {400, 10, 10, 64}};
    for (const Blur& b : blurs) EXPECT_EQ(Fwd::ObjectSDF::BlurPassCount(b.w, b.h, b.d), b.passes) << b.w;
}

// Surface marks of a sphere of radius 8 texels in a 24-texel volume: the
// distances spread from the shell and the inside is negative.
TEST_F(DistanceFieldCacheGpuTest, DistancesAndSignsFromASpheresSurfaceMarks)
{
    constexpr int n = 24;
    constexpr float radius = 8.0f, centre = 12.0f;
    auto shellDistance = [&](int x, int y, int z) {
        const float dx = x + 0.5f - centre, dy = y + 0.5f - centre, dz = z + 0.5f - centre;
        return std::sqrt(dx * dx + dy * dy + dz * dz) - radius;
    };
    std::vector<uint32_t> marks(size_t(n) * n * n);
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                marks[size_t((z * n + y) * n + x)] = std::fabs(shellDistance(x, y, z)) < 0.5f ? 0u : 0xFFFFFFF0u;
    Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
    ASSERT_TRUE(volume->Create(n, n, n, 1, Gpu::FORMAT_R32_UINT, 0, marks.data(), n * 4, Gpu::FORMAT_R32_UINT, false));

    Fwd::ObjectSDF sdf;
    sdf.SetSize(n, n, n);
    sdf.DistancesFromMarks(m_context.get(), volume.Get());
    ASSERT_NE(sdf.GetDistanceVolume(), nullptr);
    const std::vector<uint8_t> bytes =
        ReadTexture(m_device->GetDevice(), Context(), sdf.GetDistanceVolume()->GetTexture(), 0);
    ASSERT_EQ(bytes.size(), size_t(n) * n * n * 4);
    auto at = [&](int x, int y, int z) {
        float v;
        std::memcpy(&v, &bytes[size_t((z * n + y) * n + x) * 4], 4);
        return v;
    };
    // Twelve passes reach twelve texels (city-block steps along paths).
    int wrongSign = 0, tooFar = 0;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float expected = shellDistance(x, y, z);
                const float v = at(x, y, z);
                if (std::fabs(expected) < 0.5f) {
                    EXPECT_EQ(v, 0.0f) << x << " " << y << " " << z;
                    continue;
                }
                // Texels grazing the shell may be judged either way.
                if ((v < 0) != (expected < 0) && std::fabs(expected) > 1.5f) ++wrongSign;
                // Steps along the axes never undercut the straight distance.
                if (std::fabs(v) < 12 && std::fabs(v) + 0.5f < std::fabs(expected)) ++tooFar;
            }
    EXPECT_EQ(wrongSign, 0);
    EXPECT_EQ(tooFar, 0);
    // Along an axis from the centre the steps are the distance itself.
    EXPECT_NEAR(at(12, 12, 12), -7.0f, 1.0f);
    EXPECT_NEAR(at(12, 12, 22), 2.0f, 1.0f);
    EXPECT_GT(at(0, 0, 0), 12.0f);
}

// Whole builds through the cache from models loaded as a document loads
// them: the assimp test models' unit cube, and two boxes of different
// sizes one above the other (which tells the volume's rows apart). The
// volume holds distances in its own texels (a step along any axis is one),
// 0 on the surface and negative inside: against the exact distance in
// texel space, every texel's sign away from the surface, and the values
// along the column through the boxes' centres, where the nearest surface
// lies straight along an axis and the texel steps are exact. Nothing reads
// a view that is still bound for writing.
TEST_F(DistanceFieldCacheGpuTest, ModelVolumesHoldTexelDistancesWithRowsRisingWithY)
{
    constexpr int n = 32;
    struct Model {
        const char* name;
        std::vector<TriangleMesh> boxes; // the reference; empty: the assimp cube
    };
    const Model models[] = {
        {"cube", {}},
        {"stack", {MeshBox({0, 0, 0}, {0.5f, 0.5f, 0.5f}), MeshBox({0, 1.0f, 0}, {0.5f, 0.25f, 0.5f})}},
    };
    TempFolder folder;
    LogCapture log;
    for (const Model& model : models) {
        SCOPED_TRACE(model.name);
        std::vector<TriangleMesh> boxes = model.boxes;
        std::string path = "/usr/share/assimp/models/OBJ/box.obj";
        if (boxes.empty()) {
            boxes.push_back(MeshBox({0, 0, 0}, {0.5f, 0.5f, 0.5f}));
        } else {
            folder.Write("boxes.obj", MeshObjText(boxes));
            path = folder.Disk("boxes.obj");
        }
        Tessarine::TessarineResource::ObjectImportProperties properties;
        auto* handler = new Fwd::ObjectLoaderHandler();
        handler->SetImportProperties(&properties);
        Fwd::ObjectLoaderHandler::ObjectHandle handle = handler->LoadObject(path, 0);
        ASSERT_NE(handle, nullptr);
        auto* layer = static_cast<Fwd::ObjectLayer*>((*handle)->m_layers[0].get());
        ASSERT_FALSE(layer->m_meshes.empty());

        Fwd::ObjectSDF* sdf = Fwd::ObjectSDFCache::GetOrCreate(layer, n, n, n);
        ASSERT_NE(sdf, nullptr);
        ASSERT_NE(sdf->GetDistanceVolume(), nullptr);
        EXPECT_FLOAT_EQ(sdf->GetUnitDistanceScale(), 1.0f / n);
        const std::vector<uint8_t> bytes =
            ReadTexture(m_device->GetDevice(), Context(), sdf->GetDistanceVolume()->GetTexture(), 0);
        ASSERT_EQ(bytes.size(), size_t(n) * n * n * 4);
        auto at = [&](int x, int y, int z) {
            float v;
            std::memcpy(&v, &bytes[size_t((z * n + y) * n + x) * 4], 4);
            return v;
        };

        // The boxes in texel space: the bounds grown by 0.2, n texels a side.
        float lo[3], hi[3];
        for (int k = 0; k < 3; ++k) {
            lo[k] = layer->m_boundsMin[k] - 0.2f;
            hi[k] = layer->m_boundsMax[k] + 0.2f;
        }
        TriangleMesh texelMesh;
        for (const TriangleMesh& box : boxes) {
            const uint32_t base = uint32_t(texelMesh.positions.size());
            for (const Vec3& p : box.positions) {
                Vec3 q;
                for (int k = 0; k < 3; ++k) q[k] = (p[k] - lo[k]) / (hi[k] - lo[k]) * n;
                texelMesh.positions.push_back(q);
            }
            for (uint32_t i : box.indices) texelMesh.indices.push_back(base + i);
        }
        auto inside = [&](const Vec3& q) {
            for (const TriangleMesh& box : boxes) {
                float b[6];
                box.Bounds(b);
                bool in = true;
                for (int k = 0; k < 3; ++k) {
                    const float world = lo[k] + q[k] / n * (hi[k] - lo[k]);
                    in = in && world > b[k] && world < b[3 + k];
                }
                if (in) return true;
            }
            return false;
        };
        auto expected = [&](int x, int y, int z) {
            const Vec3 q{x + 0.5f, y + 0.5f, z + 0.5f};
            const float d = MeshDistance(texelMesh, q);
            return inside(q) ? -d : d;
        };

        int wrongSign = 0, insideTexels = 0;
        for (int z = 0; z < n; ++z)
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const float e = expected(x, y, z);
                    insideTexels += e < 0 ? 1 : 0;
                    if (std::fabs(e) > 1.5f && (at(x, y, z) < 0) != (e < 0)) ++wrongSign;
                }
        EXPECT_GT(insideTexels, 1000);
        EXPECT_EQ(wrongSign, 0);
        for (int y = 0; y < n; ++y)
            EXPECT_NEAR(at(n / 2, y, n / 2), expected(n / 2, y, n / 2), 1.0f) << "row " << y;
        handler->ReleaseObject(handle);
        handler->Release();
    }
    for (const LogRecord& record : log.Records())
        EXPECT_EQ(record.message.find("reads nothing"), std::string::npos) << record.message;
    EXPECT_EQ(log.Output().find("reads nothing"), std::string::npos) << log.Output();
}

} // namespace
