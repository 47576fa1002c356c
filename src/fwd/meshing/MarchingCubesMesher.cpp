/*
 * Builds triangle meshes on the GPU from a distance volume or an octree, refines them and draws
 * them, with compute kernels looked up by name in an effect. Extraction drops the old mesh,
 * appends vertices and triangles to buffers borrowed from the render target cache, and turns their
 * counters into indirect arguments, so the CPU knows capacities but not real counts. Smoothing,
 * collapsing, subdivision and morphing then work on m_vertexPositions and need the connectivity
 * extraction built. GenerateNormals and GenerateIndexBuffer come after them, and RenderGeometry
 * last. The effect and lookup textures are shared between meshers.
 */
#include "fwd/meshing/MarchingCubesMesher.h"

#include "core/math/Matrix44.h"
#include "core/system/LogMessage.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VertexBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kEffectFile = "MarchingCubes.fx";
// Vertex index tables are cleared to this before a kernel fills them, to mark empty entries. No
// real index reaches it, because Borrow keeps a buffer below 4 GB and so below 2^30 four-byte
// elements. Vertex colours are cleared to the same word, which reads as opaque white.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Bourke's table: corners (0,0,0), (1,0,0), (1,1,0), (0,1,0), (0,0,1),
// (1,0,1), (1,1,1), (0,1,1); edges between corners (0,1), (1,2), (2,3),
// (3,0), (4,5), (5,6), (6,7), (7,4), (0,4), (1,5), (2,6), (3,7); corner k
// inside when bit k of the row's configuration is set.
const int8_t kTriangleTable[256][16] = {
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 8, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 1, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {1, 8, 3, 9, 8, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {1, 2, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 8, 3, 1, 2, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {9, 2, 10, 0, 2, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {2, 8, 3, 2, 10, 8, 10, 9, 8, -1, -1, -1, -1, -1, -1, -1},
    {3, 11, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 11, 2, 8, 11, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {1, 9, 0, 2, 3, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {1, 11, 2, 1, 9, 11, 9, 8, 11, -1, -1, -1, -1, -1, -1, -1},
    {3, 10, 1, 11, 10, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 10, 1, 0, 8, 10, 8, 11, 10, -1, -1, -1, -1, -1, -1, -1},
    {3, 9, 0, 3, 11, 9, 11, 10, 9, -1, -1, -1, -1, -1, -1, -1},
    {9, 8, 10, 10, 8, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {4, 7, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {4, 3, 0, 7, 3, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 1, 9, 8, 4, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {4, 1, 9, 4, 7, 1, 7, 3, 1, -1, -1, -1, -1, -1, -1, -1},
    {1, 2, 10, 8, 4, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {3, 4, 7, 3, 0, 4, 1, 2, 10, -1, -1, -1, -1, -1, -1, -1},
    {9, 2, 10, 9, 0, 2, 8, 4, 7, -1, -1, -1, -1, -1, -1, -1},
    {2, 10, 9, 2, 9, 7, 2, 7, 3, 7, 9, 4, -1, -1, -1, -1},
    {8, 4, 7, 3, 11, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {11, 4, 7, 11, 2, 4, 2, 0, 4, -1, -1, -1, -1, -1, -1, -1},
    {9, 0, 1, 8, 4, 7, 2, 3, 11, -1, -1, -1, -1, -1, -1, -1},
    {4, 7, 11, 9, 4, 11, 9, 11, 2, 9, 2, 1, -1, -1, -1, -1},
    {3, 10, 1, 3, 11, 10, 7, 8, 4, -1, -1, -1, -1, -1, -1, -1},
    {1, 11, 10, 1, 4, 11, 1, 0, 4, 7, 11, 4, -1, -1, -1, -1},
    {4, 7, 8, 9, 0, 11, 9, 11, 10, 11, 0, 3, -1, -1, -1, -1},
    {4, 7, 11, 4, 11, 9, 9, 11, 10, -1, -1, -1, -1, -1, -1, -1},
    {9, 5, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {9, 5, 4, 0, 8, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 5, 4, 1, 5, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {8, 5, 4, 8, 3, 5, 3, 1, 5, -1, -1, -1, -1, -1, -1, -1},
    {1, 2, 10, 9, 5, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {3, 0, 8, 1, 2, 10, 4, 9, 5, -1, -1, -1, -1, -1, -1, -1},
    {5, 2, 10, 5, 4, 2, 4, 0, 2, -1, -1, -1, -1, -1, -1, -1},
    {2, 10, 5, 3, 2, 5, 3, 5, 4, 3, 4, 8, -1, -1, -1, -1},
    {9, 5, 4, 2, 3, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 11, 2, 0, 8, 11, 4, 9, 5, -1, -1, -1, -1, -1, -1, -1},
    {0, 5, 4, 0, 1, 5, 2, 3, 11, -1, -1, -1, -1, -1, -1, -1},
    {2, 1, 5, 2, 5, 8, 2, 8, 11, 4, 8, 5, -1, -1, -1, -1},
    {10, 3, 11, 10, 1, 3, 9, 5, 4, -1, -1, -1, -1, -1, -1, -1},
    {4, 9, 5, 0, 8, 1, 8, 10, 1, 8, 11, 10, -1, -1, -1, -1},
    {5, 4, 0, 5, 0, 11, 5, 11, 10, 11, 0, 3, -1, -1, -1, -1},
    {5, 4, 8, 5, 8, 10, 10, 8, 11, -1, -1, -1, -1, -1, -1, -1},
    {9, 7, 8, 5, 7, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {9, 3, 0, 9, 5, 3, 5, 7, 3, -1, -1, -1, -1, -1, -1, -1},
    {0, 7, 8, 0, 1, 7, 1, 5, 7, -1, -1, -1, -1, -1, -1, -1},
    {1, 5, 3, 3, 5, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {9, 7, 8, 9, 5, 7, 10, 1, 2, -1, -1, -1, -1, -1, -1, -1},
    {10, 1, 2, 9, 5, 0, 5, 3, 0, 5, 7, 3, -1, -1, -1, -1},
    {8, 0, 2, 8, 2, 5, 8, 5, 7, 10, 5, 2, -1, -1, -1, -1},
    {2, 10, 5, 2, 5, 3, 3, 5, 7, -1, -1, -1, -1, -1, -1, -1},
    {7, 9, 5, 7, 8, 9, 3, 11, 2, -1, -1, -1, -1, -1, -1, -1},
    {9, 5, 7, 9, 7, 2, 9, 2, 0, 2, 7, 11, -1, -1, -1, -1},
    {2, 3, 11, 0, 1, 8, 1, 7, 8, 1, 5, 7, -1, -1, -1, -1},
    {11, 2, 1, 11, 1, 7, 7, 1, 5, -1, -1, -1, -1, -1, -1, -1},
    {9, 5, 8, 8, 5, 7, 10, 1, 3, 10, 3, 11, -1, -1, -1, -1},
    {5, 7, 0, 5, 0, 9, 7, 11, 0, 1, 0, 10, 11, 10, 0, -1},
    {11, 10, 0, 11, 0, 3, 10, 5, 0, 8, 0, 7, 5, 7, 0, -1},
    {11, 10, 5, 7, 11, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {10, 6, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 8, 3, 5, 10, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {9, 0, 1, 5, 10, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {1, 8, 3, 1, 9, 8, 5, 10, 6, -1, -1, -1, -1, -1, -1, -1},
    {1, 6, 5, 2, 6, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {1, 6, 5, 1, 2, 6, 3, 0, 8, -1, -1, -1, -1, -1, -1, -1},
    {9, 6, 5, 9, 0, 6, 0, 2, 6, -1, -1, -1, -1, -1, -1, -1},
    {5, 9, 8, 5, 8, 2, 5, 2, 6, 3, 2, 8, -1, -1, -1, -1},
    {2, 3, 11, 10, 6, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {11, 0, 8, 11, 2, 0, 10, 6, 5, -1, -1, -1, -1, -1, -1, -1},
    {0, 1, 9, 2, 3, 11, 5, 10, 6, -1, -1, -1, -1, -1, -1, -1},
    {5, 10, 6, 1, 9, 2, 9, 11, 2, 9, 8, 11, -1, -1, -1, -1},
    {6, 3, 11, 6, 5, 3, 5, 1, 3, -1, -1, -1, -1, -1, -1, -1},
    {0, 8, 11, 0, 11, 5, 0, 5, 1, 5, 11, 6, -1, -1, -1, -1},
    {3, 11, 6, 0, 3, 6, 0, 6, 5, 0, 5, 9, -1, -1, -1, -1},
    {6, 5, 9, 6, 9, 11, 11, 9, 8, -1, -1, -1, -1, -1, -1, -1},
    {5, 10, 6, 4, 7, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {4, 3, 0, 4, 7, 3, 6, 5, 10, -1, -1, -1, -1, -1, -1, -1},
    {1, 9, 0, 5, 10, 6, 8, 4, 7, -1, -1, -1, -1, -1, -1, -1},
    {10, 6, 5, 1, 9, 7, 1, 7, 3, 7, 9, 4, -1, -1, -1, -1},
    {6, 1, 2, 6, 5, 1, 4, 7, 8, -1, -1, -1, -1, -1, -1, -1},
    {1, 2, 5, 5, 2, 6, 3, 0, 4, 3, 4, 7, -1, -1, -1, -1},
    {8, 4, 7, 9, 0, 5, 0, 6, 5, 0, 2, 6, -1, -1, -1, -1},
    {7, 3, 9, 7, 9, 4, 3, 2, 9, 5, 9, 6, 2, 6, 9, -1},
    {3, 11, 2, 7, 8, 4, 10, 6, 5, -1, -1, -1, -1, -1, -1, -1},
    {5, 10, 6, 4, 7, 2, 4, 2, 0, 2, 7, 11, -1, -1, -1, -1},
    {0, 1, 9, 4, 7, 8, 2, 3, 11, 5, 10, 6, -1, -1, -1, -1},
    {9, 2, 1, 9, 11, 2, 9, 4, 11, 7, 11, 4, 5, 10, 6, -1},
    {8, 4, 7, 3, 11, 5, 3, 5, 1, 5, 11, 6, -1, -1, -1, -1},
    {5, 1, 11, 5, 11, 6, 1, 0, 11, 7, 11, 4, 0, 4, 11, -1},
    {0, 5, 9, 0, 6, 5, 0, 3, 6, 11, 6, 3, 8, 4, 7, -1},
    {6, 5, 9, 6, 9, 11, 4, 7, 9, 7, 11, 9, -1, -1, -1, -1},
    {10, 4, 9, 6, 4, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {4, 10, 6, 4, 9, 10, 0, 8, 3, -1, -1, -1, -1, -1, -1, -1},
    {10, 0, 1, 10, 6, 0, 6, 4, 0, -1, -1, -1, -1, -1, -1, -1},
    {8, 3, 1, 8, 1, 6, 8, 6, 4, 6, 1, 10, -1, -1, -1, -1},
    {1, 4, 9, 1, 2, 4, 2, 6, 4, -1, -1, -1, -1, -1, -1, -1},
    {3, 0, 8, 1, 2, 9, 2, 4, 9, 2, 6, 4, -1, -1, -1, -1},
    {0, 2, 4, 4, 2, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {8, 3, 2, 8, 2, 4, 4, 2, 6, -1, -1, -1, -1, -1, -1, -1},
    {10, 4, 9, 10, 6, 4, 11, 2, 3, -1, -1, -1, -1, -1, -1, -1},
    {0, 8, 2, 2, 8, 11, 4, 9, 10, 4, 10, 6, -1, -1, -1, -1},
    {3, 11, 2, 0, 1, 6, 0, 6, 4, 6, 1, 10, -1, -1, -1, -1},
    {6, 4, 1, 6, 1, 10, 4, 8, 1, 2, 1, 11, 8, 11, 1, -1},
    {9, 6, 4, 9, 3, 6, 9, 1, 3, 11, 6, 3, -1, -1, -1, -1},
    {8, 11, 1, 8, 1, 0, 11, 6, 1, 9, 1, 4, 6, 4, 1, -1},
    {3, 11, 6, 3, 6, 0, 0, 6, 4, -1, -1, -1, -1, -1, -1, -1},
    {6, 4, 8, 11, 6, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {7, 10, 6, 7, 8, 10, 8, 9, 10, -1, -1, -1, -1, -1, -1, -1},
    {0, 7, 3, 0, 10, 7, 0, 9, 10, 6, 7, 10, -1, -1, -1, -1},
    {10, 6, 7, 1, 10, 7, 1, 7, 8, 1, 8, 0, -1, -1, -1, -1},
    {10, 6, 7, 10, 7, 1, 1, 7, 3, -1, -1, -1, -1, -1, -1, -1},
    {1, 2, 6, 1, 6, 8, 1, 8, 9, 8, 6, 7, -1, -1, -1, -1},
    {2, 6, 9, 2, 9, 1, 6, 7, 9, 0, 9, 3, 7, 3, 9, -1},
    {7, 8, 0, 7, 0, 6, 6, 0, 2, -1, -1, -1, -1, -1, -1, -1},
    {7, 3, 2, 6, 7, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {2, 3, 11, 10, 6, 8, 10, 8, 9, 8, 6, 7, -1, -1, -1, -1},
    {2, 0, 7, 2, 7, 11, 0, 9, 7, 6, 7, 10, 9, 10, 7, -1},
    {1, 8, 0, 1, 7, 8, 1, 10, 7, 6, 7, 10, 2, 3, 11, -1},
    {11, 2, 1, 11, 1, 7, 10, 6, 1, 6, 7, 1, -1, -1, -1, -1},
    {8, 9, 6, 8, 6, 7, 9, 1, 6, 11, 6, 3, 1, 3, 6, -1},
    {0, 9, 1, 11, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {7, 8, 0, 7, 0, 6, 3, 11, 0, 11, 6, 0, -1, -1, -1, -1},
    {7, 11, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {7, 6, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {3, 0, 8, 11, 7, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 1, 9, 11, 7, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {8, 1, 9, 8, 3, 1, 11, 7, 6, -1, -1, -1, -1, -1, -1, -1},
    {10, 1, 2, 6, 11, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {1, 2, 10, 3, 0, 8, 6, 11, 7, -1, -1, -1, -1, -1, -1, -1},
    {2, 9, 0, 2, 10, 9, 6, 11, 7, -1, -1, -1, -1, -1, -1, -1},
    {6, 11, 7, 2, 10, 3, 10, 8, 3, 10, 9, 8, -1, -1, -1, -1},
    {7, 2, 3, 6, 2, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {7, 0, 8, 7, 6, 0, 6, 2, 0, -1, -1, -1, -1, -1, -1, -1},
    {2, 7, 6, 2, 3, 7, 0, 1, 9, -1, -1, -1, -1, -1, -1, -1},
    {1, 6, 2, 1, 8, 6, 1, 9, 8, 8, 7, 6, -1, -1, -1, -1},
    {10, 7, 6, 10, 1, 7, 1, 3, 7, -1, -1, -1, -1, -1, -1, -1},
    {10, 7, 6, 1, 7, 10, 1, 8, 7, 1, 0, 8, -1, -1, -1, -1},
    {0, 3, 7, 0, 7, 10, 0, 10, 9, 6, 10, 7, -1, -1, -1, -1},
    {7, 6, 10, 7, 10, 8, 8, 10, 9, -1, -1, -1, -1, -1, -1, -1},
    {6, 8, 4, 11, 8, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {3, 6, 11, 3, 0, 6, 0, 4, 6, -1, -1, -1, -1, -1, -1, -1},
    {8, 6, 11, 8, 4, 6, 9, 0, 1, -1, -1, -1, -1, -1, -1, -1},
    {9, 4, 6, 9, 6, 3, 9, 3, 1, 11, 3, 6, -1, -1, -1, -1},
    {6, 8, 4, 6, 11, 8, 2, 10, 1, -1, -1, -1, -1, -1, -1, -1},
    {1, 2, 10, 3, 0, 11, 0, 6, 11, 0, 4, 6, -1, -1, -1, -1},
    {4, 11, 8, 4, 6, 11, 0, 2, 9, 2, 10, 9, -1, -1, -1, -1},
    {10, 9, 3, 10, 3, 2, 9, 4, 3, 11, 3, 6, 4, 6, 3, -1},
    {8, 2, 3, 8, 4, 2, 4, 6, 2, -1, -1, -1, -1, -1, -1, -1},
    {0, 4, 2, 4, 6, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {1, 9, 0, 2, 3, 4, 2, 4, 6, 4, 3, 8, -1, -1, -1, -1},
    {1, 9, 4, 1, 4, 2, 2, 4, 6, -1, -1, -1, -1, -1, -1, -1},
    {8, 1, 3, 8, 6, 1, 8, 4, 6, 6, 10, 1, -1, -1, -1, -1},
    {10, 1, 0, 10, 0, 6, 6, 0, 4, -1, -1, -1, -1, -1, -1, -1},
    {4, 6, 3, 4, 3, 8, 6, 10, 3, 0, 3, 9, 10, 9, 3, -1},
    {10, 9, 4, 6, 10, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {4, 9, 5, 7, 6, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 8, 3, 4, 9, 5, 11, 7, 6, -1, -1, -1, -1, -1, -1, -1},
    {5, 0, 1, 5, 4, 0, 7, 6, 11, -1, -1, -1, -1, -1, -1, -1},
    {11, 7, 6, 8, 3, 4, 3, 5, 4, 3, 1, 5, -1, -1, -1, -1},
    {9, 5, 4, 10, 1, 2, 7, 6, 11, -1, -1, -1, -1, -1, -1, -1},
    {6, 11, 7, 1, 2, 10, 0, 8, 3, 4, 9, 5, -1, -1, -1, -1},
    {7, 6, 11, 5, 4, 10, 4, 2, 10, 4, 0, 2, -1, -1, -1, -1},
    {3, 4, 8, 3, 5, 4, 3, 2, 5, 10, 5, 2, 11, 7, 6, -1},
    {7, 2, 3, 7, 6, 2, 5, 4, 9, -1, -1, -1, -1, -1, -1, -1},
    {9, 5, 4, 0, 8, 6, 0, 6, 2, 6, 8, 7, -1, -1, -1, -1},
    {3, 6, 2, 3, 7, 6, 1, 5, 0, 5, 4, 0, -1, -1, -1, -1},
    {6, 2, 8, 6, 8, 7, 2, 1, 8, 4, 8, 5, 1, 5, 8, -1},
    {9, 5, 4, 10, 1, 6, 1, 7, 6, 1, 3, 7, -1, -1, -1, -1},
    {1, 6, 10, 1, 7, 6, 1, 0, 7, 8, 7, 0, 9, 5, 4, -1},
    {4, 0, 10, 4, 10, 5, 0, 3, 10, 6, 10, 7, 3, 7, 10, -1},
    {7, 6, 10, 7, 10, 8, 5, 4, 10, 4, 8, 10, -1, -1, -1, -1},
    {6, 9, 5, 6, 11, 9, 11, 8, 9, -1, -1, -1, -1, -1, -1, -1},
    {3, 6, 11, 0, 6, 3, 0, 5, 6, 0, 9, 5, -1, -1, -1, -1},
    {0, 11, 8, 0, 5, 11, 0, 1, 5, 5, 6, 11, -1, -1, -1, -1},
    {6, 11, 3, 6, 3, 5, 5, 3, 1, -1, -1, -1, -1, -1, -1, -1},
    {1, 2, 10, 9, 5, 11, 9, 11, 8, 11, 5, 6, -1, -1, -1, -1},
    {0, 11, 3, 0, 6, 11, 0, 9, 6, 5, 6, 9, 1, 2, 10, -1},
    {11, 8, 5, 11, 5, 6, 8, 0, 5, 10, 5, 2, 0, 2, 5, -1},
    {6, 11, 3, 6, 3, 5, 2, 10, 3, 10, 5, 3, -1, -1, -1, -1},
    {5, 8, 9, 5, 2, 8, 5, 6, 2, 3, 8, 2, -1, -1, -1, -1},
    {9, 5, 6, 9, 6, 0, 0, 6, 2, -1, -1, -1, -1, -1, -1, -1},
    {1, 5, 8, 1, 8, 0, 5, 6, 8, 3, 8, 2, 6, 2, 8, -1},
    {1, 5, 6, 2, 1, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {1, 3, 6, 1, 6, 10, 3, 8, 6, 5, 6, 9, 8, 9, 6, -1},
    {10, 1, 0, 10, 0, 6, 9, 5, 0, 5, 6, 0, -1, -1, -1, -1},
    {0, 3, 8, 5, 6, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {10, 5, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {11, 5, 10, 7, 5, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {11, 5, 10, 11, 7, 5, 8, 3, 0, -1, -1, -1, -1, -1, -1, -1},
    {5, 11, 7, 5, 10, 11, 1, 9, 0, -1, -1, -1, -1, -1, -1, -1},
    {10, 7, 5, 10, 11, 7, 9, 8, 1, 8, 3, 1, -1, -1, -1, -1},
    {11, 1, 2, 11, 7, 1, 7, 5, 1, -1, -1, -1, -1, -1, -1, -1},
    {0, 8, 3, 1, 2, 7, 1, 7, 5, 7, 2, 11, -1, -1, -1, -1},
    {9, 7, 5, 9, 2, 7, 9, 0, 2, 2, 11, 7, -1, -1, -1, -1},
    {7, 5, 2, 7, 2, 11, 5, 9, 2, 3, 2, 8, 9, 8, 2, -1},
    {2, 5, 10, 2, 3, 5, 3, 7, 5, -1, -1, -1, -1, -1, -1, -1},
    {8, 2, 0, 8, 5, 2, 8, 7, 5, 10, 2, 5, -1, -1, -1, -1},
    {9, 0, 1, 5, 10, 3, 5, 3, 7, 3, 10, 2, -1, -1, -1, -1},
    {9, 8, 2, 9, 2, 1, 8, 7, 2, 10, 2, 5, 7, 5, 2, -1},
    {1, 3, 5, 3, 7, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 8, 7, 0, 7, 1, 1, 7, 5, -1, -1, -1, -1, -1, -1, -1},
    {9, 0, 3, 9, 3, 5, 5, 3, 7, -1, -1, -1, -1, -1, -1, -1},
    {9, 8, 7, 5, 9, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {5, 8, 4, 5, 10, 8, 10, 11, 8, -1, -1, -1, -1, -1, -1, -1},
    {5, 0, 4, 5, 11, 0, 5, 10, 11, 11, 3, 0, -1, -1, -1, -1},
    {0, 1, 9, 8, 4, 10, 8, 10, 11, 10, 4, 5, -1, -1, -1, -1},
    {10, 11, 4, 10, 4, 5, 11, 3, 4, 9, 4, 1, 3, 1, 4, -1},
    {2, 5, 1, 2, 8, 5, 2, 11, 8, 4, 5, 8, -1, -1, -1, -1},
    {0, 4, 11, 0, 11, 3, 4, 5, 11, 2, 11, 1, 5, 1, 11, -1},
    {0, 2, 5, 0, 5, 9, 2, 11, 5, 4, 5, 8, 11, 8, 5, -1},
    {9, 4, 5, 2, 11, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {2, 5, 10, 3, 5, 2, 3, 4, 5, 3, 8, 4, -1, -1, -1, -1},
    {5, 10, 2, 5, 2, 4, 4, 2, 0, -1, -1, -1, -1, -1, -1, -1},
    {3, 10, 2, 3, 5, 10, 3, 8, 5, 4, 5, 8, 0, 1, 9, -1},
    {5, 10, 2, 5, 2, 4, 1, 9, 2, 9, 4, 2, -1, -1, -1, -1},
    {8, 4, 5, 8, 5, 3, 3, 5, 1, -1, -1, -1, -1, -1, -1, -1},
    {0, 4, 5, 1, 0, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {8, 4, 5, 8, 5, 3, 9, 0, 5, 0, 3, 5, -1, -1, -1, -1},
    {9, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {4, 11, 7, 4, 9, 11, 9, 10, 11, -1, -1, -1, -1, -1, -1, -1},
    {0, 8, 3, 4, 9, 7, 9, 11, 7, 9, 10, 11, -1, -1, -1, -1},
    {1, 10, 11, 1, 11, 4, 1, 4, 0, 7, 4, 11, -1, -1, -1, -1},
    {3, 1, 4, 3, 4, 8, 1, 10, 4, 7, 4, 11, 10, 11, 4, -1},
    {4, 11, 7, 9, 11, 4, 9, 2, 11, 9, 1, 2, -1, -1, -1, -1},
    {9, 7, 4, 9, 11, 7, 9, 1, 11, 2, 11, 1, 0, 8, 3, -1},
    {11, 7, 4, 11, 4, 2, 2, 4, 0, -1, -1, -1, -1, -1, -1, -1},
    {11, 7, 4, 11, 4, 2, 8, 3, 4, 3, 2, 4, -1, -1, -1, -1},
    {2, 9, 10, 2, 7, 9, 2, 3, 7, 7, 4, 9, -1, -1, -1, -1},
    {9, 10, 7, 9, 7, 4, 10, 2, 7, 8, 7, 0, 2, 0, 7, -1},
    {3, 7, 10, 3, 10, 2, 7, 4, 10, 1, 10, 0, 4, 0, 10, -1},
    {1, 10, 2, 8, 7, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {4, 9, 1, 4, 1, 7, 7, 1, 3, -1, -1, -1, -1, -1, -1, -1},
    {4, 9, 1, 4, 1, 7, 0, 8, 1, 8, 7, 1, -1, -1, -1, -1},
    {4, 0, 3, 7, 4, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {4, 8, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {9, 10, 8, 10, 11, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {3, 0, 9, 3, 9, 11, 11, 9, 10, -1, -1, -1, -1, -1, -1, -1},
    {0, 1, 10, 0, 10, 8, 8, 10, 11, -1, -1, -1, -1, -1, -1, -1},
    {3, 1, 10, 11, 3, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {1, 2, 11, 1, 11, 9, 9, 11, 8, -1, -1, -1, -1, -1, -1, -1},
    {3, 0, 9, 3, 9, 11, 1, 2, 9, 2, 11, 9, -1, -1, -1, -1},
    {0, 2, 11, 8, 0, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {3, 2, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {2, 3, 8, 2, 8, 10, 10, 8, 9, -1, -1, -1, -1, -1, -1, -1},
    {9, 10, 2, 0, 9, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {2, 3, 8, 2, 8, 10, 0, 1, 8, 1, 10, 8, -1, -1, -1, -1},
    {1, 10, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {1, 3, 8, 9, 1, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 9, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {0, 3, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
};

// The shared objects: the effect and the five lookup textures.
BaseShader* g_marchingCubesEffect = nullptr;
// The order has to match kLookupSemantics, since both are indexed by the same number when the
// textures are bound. kLookupCount stays last because it sizes the arrays.
enum LookupTexture { kTriangleEdges, kTriangleCounts, kEdgeLookup, kCornerPairs, kEdgeMasks, kLookupCount };
// Filled through TakeShared when a mesher is constructed and given back through ReleaseShared in
// its destructor.
D3D11::Texture* g_lookupTextures[kLookupCount] = {};

// Corner positions of the triangle table's numbering and its edges.
constexpr int32_t kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                   {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// The two ends of an edge differ in exactly one coordinate, which the edge lookup relies on: edge
// 9 joins corner 1 at (1,0,0) to corner 5 at (1,0,1) and so runs along z.
constexpr int32_t kEdgeCorners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                         {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// The texels are one tightly packed mip level, so a row is width * bytesPerTexel bytes: 8 texels
// of 4 bytes make 32. Returns null when creation fails.
D3D11::Texture* MakeLookupTexture(uint32_t width, uint32_t height, Platform::Gpu::Format format,
                                  const void* texels, uint32_t bytesPerTexel)
{
    auto* texture = new D3D11::Texture();
    if (!texture->Create(width, height, 1, format, false, texels, width * bytesPerTexel, format, false,
                         Platform::Gpu::FORMAT_UNKNOWN)) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

// The cube's twelve edges as corner pairs (j, j ^ a), a = 1, 2, 4, where
// corner j sits at (j & 1, j >> 1 & 1, j >> 2 & 1).
void SurfaceNetCornerPairs(uint32_t pairs[12][2])
{
    // Keeping j ^ a only when it is larger than j lists an edge once, from its lower corner: 8
    // corners * 3 directions / 2 = 12 pairs. Corner 0 gives (0,1), (0,2), (0,4), corner 1 gives
    // (1,3), (1,5). The order matters, because pair k is bit k of the edge masks. This corner
    // numbering differs from the triangle table's, where corner 2 is (1,1,0) and not (0,1,0).
    int e = 0;
    for (uint32_t j = 0; j < 8; ++j)
        for (uint32_t a = 1; a <= 4; a <<= 1)
            if ((j ^ a) > j) {
                pairs[e][0] = j;
                pairs[e][1] = j ^ a;
                ++e;
            }
}

// Builds one lookup texture on the CPU from the tables above. An unknown number gives null, as
// does a texture that cannot be created.
D3D11::Texture* MakeLookup(int which)
{
    using Platform::Gpu::Format;
    switch (which) {
    case kTriangleEdges: {
        // One row per configuration and one texel per triangle, its three edge numbers in the low
        // three bytes. Configuration 3 has the row 1, 8, 3, 9, 8, 1 and gives 0x030801 and
        // 0x010809. At most five of the eight texels are used; the rest stay zero, and the count
        // texture tells how many to read.
        std::vector<uint32_t> texels(8 * 256, 0);
        for (int c = 0; c < 256; ++c)
            for (int t = 0; t < 5 && kTriangleTable[c][t * 3] >= 0; ++t)
                texels[size_t(c) * 8 + t] = uint32_t(kTriangleTable[c][t * 3])
                                            | uint32_t(kTriangleTable[c][t * 3 + 1]) << 8
                                            | uint32_t(kTriangleTable[c][t * 3 + 2]) << 16;
        return MakeLookupTexture(8, 256, Platform::Gpu::FORMAT_R8G8B8A8_UINT, texels.data(), 4);
    }
    case kTriangleCounts: {
        uint8_t counts[256];
        for (int c = 0; c < 256; ++c) {
            // Counts groups of three until the first -1. Configuration 3 gives 2, the empty
            // configurations 0 and 255 give 0, and no row has more than five triangles.
            uint8_t n = 0;
            while (n < 5 && kTriangleTable[c][n * 3] >= 0) ++n;
            counts[c] = n;
        }
        return MakeLookupTexture(256, 1, Platform::Gpu::FORMAT_R8_UINT, counts, 1);
    }
    case kEdgeLookup: {
        // One texel per triangle corner, up to 15 of the 16 in a row. It names the crossed edge by
        // the grid offset of its lower end and by its axis instead of by an edge number, so
        // neighbouring cells can arrive at the same entry for an edge they share.
        std::vector<uint32_t> texels(16 * 256, 0);
        for (int c = 0; c < 256; ++c)
            for (int k = 0; k < 15 && kTriangleTable[c][k] >= 0; ++k) {
                const int32_t* a = kCorner[kEdgeCorners[kTriangleTable[c][k]][0]];
                const int32_t* b = kCorner[kEdgeCorners[kTriangleTable[c][k]][1]];
                // Axis 3 stands for not found; the loop below replaces it with the coordinate in
                // which the two ends differ.
                int axis = 3, nonZero = 0;
                for (int i = 0; i < 3; ++i)
                    if (b[i] != a[i]) {
                        axis = i;
                        ++nonZero;
                    }
                // Cannot happen with the edge table as it stands, where exactly one coordinate
                // differs. After a wrong edit of the tables it logs the entry and leaves its texel
                // at zero.
                if (nonZero != 1) {
                    TESS_LOG(2, "MarchingCubes", nonZero > 1 ? "eidx == 3" : "eidx < 3") << "Error";
                    continue;
                }
                // The table may list the upper end first, so the lower one is chosen here. Edge 2
                // runs from (1,1,0) to (0,1,0): the axis is 0, the lower end is (0,1,0) and the
                // texel is 0x00000100. Edge 8 runs from (0,0,0) to (0,0,1) and gives axis 2 at the
                // origin, 0x02000000.
                const int32_t* low = b[axis] < a[axis] ? b : a;
                texels[size_t(c) * 16 + k] =
                        uint32_t(low[0]) | uint32_t(low[1]) << 8 | uint32_t(low[2]) << 16 | uint32_t(axis) << 24;
            }
        return MakeLookupTexture(16, 256, Platform::Gpu::FORMAT_R8G8B8A8_UINT, texels.data(), 4);
    }
    case kCornerPairs: {
        // The pairs are uploaded as one flat row of 24 words, so edge k has its two corners in
        // texels 2k and 2k + 1.
        uint32_t pairs[12][2];
        SurfaceNetCornerPairs(pairs);
        return MakeLookupTexture(24, 1, Platform::Gpu::FORMAT_R32_UINT, pairs, 4);
    }
    case kEdgeMasks: {
        uint32_t pairs[12][2];
        SurfaceNetCornerPairs(pairs);
        // Bit k is set when the two ends of edge k lie on different sides of the surface. With
        // only corner 0 inside, edges (0,1), (0,2) and (0,4) are crossed and the mask is 7; with
        // all corners on one side it is 0.
        uint32_t masks[256];
        for (uint32_t c = 0; c < 256; ++c) {
            masks[c] = 0;
            for (int k = 0; k < 12; ++k)
                if (((c >> pairs[k][0]) & 1u) != ((c >> pairs[k][1]) & 1u)) masks[c] |= 1u << k;
        }
        return MakeLookupTexture(256, 1, Platform::Gpu::FORMAT_R32_UINT, masks, 4);
    }
    default:
        return nullptr;
    }
}

// Semantics in the order of LookupTexture.
const char* const kLookupSemantics[kLookupCount] = {"MARCHINGCUBESLOOKUPTEXTURE", "TRIANGLECOUNTLOOKUPTEXTURE",
                                                    "EDGELOOKUPTABLE", "SURFACENETCUBELOOKUPTABLE",
                                                    "SURFACENETEDGELOOKUPTABLE"};

// Null without a device; the callers treat that as having no buffers to borrow.
D3D11::RenderTargetCache* MesherCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// Null for a missing effect or an undeclared semantic. The setters below therefore do nothing in
// that case, which lets one binding sequence serve effects that declare different subsets of the
// variables.
D3D11::ShaderParam* Variable(BaseShader* shader, const char* semantic)
{
    return shader ? shader->GetVariableBySemantic(semantic) : nullptr;
}

void SetBuffer(BaseShader* shader, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    // The name decides the kind of view: a semantic starting with RW gets the writable view, any
    // other the read view. A new writable variable whose semantic lacks that prefix would be bound
    // for reading. A null buffer clears the binding.
    if (D3D11::ShaderParam* p = Variable(shader, semantic)) {
        if (std::strncmp(semantic, "RW", 2) == 0)
            p->SetUnorderedAccessView(buffer ? buffer->GetUnorderedAccessView() : nullptr);
        else
            p->SetStructuredBuffer(buffer);
    }
}

// The same rule as SetBuffer, for byte-addressed buffers.
void SetRaw(BaseShader* shader, const char* semantic, D3D11::RawBuffer* buffer)
{
    if (D3D11::ShaderParam* p = Variable(shader, semantic)) {
        if (std::strncmp(semantic, "RW", 2) == 0)
            p->SetUnorderedAccessView(buffer ? buffer->GetUnorderedAccessView() : nullptr);
        else
            p->SetRawBuffer(buffer);
    }
}

void SetTwin(BaseShader* shader, const char* semantic, D3D11::DrawIndirectArgumentBuffer* arguments)
{
    // Direct3D 11 does not let one buffer be both structured and a source of indirect arguments,
    // so kernels write a structured twin. After such a kernel the caller has to run
    // UpdateCountBuffer on the arguments.
    D3D11::StructuredBuffer* twin = arguments ? arguments->GetTwin() : nullptr;
    if (D3D11::ShaderParam* p = Variable(shader, semantic))
        p->SetUnorderedAccessView(twin ? twin->GetUnorderedAccessView() : nullptr);
}

void SetUInt(BaseShader* shader, const char* semantic, uint32_t value)
{
    if (D3D11::ShaderParam* p = Variable(shader, semantic)) p->SetUInt(value);
}

void SetFloat(BaseShader* shader, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = Variable(shader, semantic)) p->SetFloat(value);
}

void SetVolume(BaseShader* shader, const char* semantic, D3D11::VolumeTexture* volume)
{
    if (D3D11::ShaderParam* p = Variable(shader, semantic)) p->SetVolumeTexture(volume);
}

Core::Ref<D3D11::DrawIndirectArgumentBuffer> MakeArguments(int32_t kind)
{
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> arguments(new D3D11::DrawIndirectArgumentBuffer());
    arguments->Create(kind);
    return arguments;
}

Core::Ref<D3D11::RawBuffer> MakeCountBuffer()
{
    // Sixteen bytes, four words. CopyCountTo puts the hidden counter of an append buffer here,
    // where a kernel can read it as ordinary data.
    Core::Ref<D3D11::RawBuffer> buffer(new D3D11::RawBuffer());
    buffer->Create(16, true, false);
    return buffer;
}

bool FeatureLevelSupported()
{
    // Append buffers and the other compute features used here need shader model 5, which comes
    // with feature level 11.0. Without a device the answer is also false.
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device && device->GetFeatureLevel() >= D3D11::RenderDevice::kFeatureLevel11_0;
}

// At most what 32 bits hold.
uint32_t Capacity(uint64_t count) { return uint32_t(std::min<uint64_t>(count, 0xFFFFFFFFu)); }

} // namespace

// Returns a reference to the whole array, so the caller keeps both dimensions in the type and
// nothing is copied.
const int8_t (&MarchingCubesMesher::TriangleTable())[256][16] { return kTriangleTable; }

// This getter and the four after it hand out the shared pointer without adding a hold. It is null
// until a mesher has been constructed, and also when the texture could not be made.
D3D11::Texture* MarchingCubesMesher::GetTriangleEdgeTexture() { return g_lookupTextures[kTriangleEdges]; }
D3D11::Texture* MarchingCubesMesher::GetTriangleCountTexture() { return g_lookupTextures[kTriangleCounts]; }
D3D11::Texture* MarchingCubesMesher::GetEdgeLookupTexture() { return g_lookupTextures[kEdgeLookup]; }
D3D11::Texture* MarchingCubesMesher::GetSurfaceNetCornerPairTexture() { return g_lookupTextures[kCornerPairs]; }
D3D11::Texture* MarchingCubesMesher::GetSurfaceNetEdgeMaskTexture() { return g_lookupTextures[kEdgeMasks]; }

MarchingCubesMesher::MarchingCubesMesher()
{
    // m_ownShader remembers what was taken from the shared slot, while m_computeShader is the
    // effect the kernels run from. The destructor gives back m_ownShader, so pointing
    // m_computeShader at another effect does not disturb the sharing.
    m_ownShader = TakeShared(g_marchingCubesEffect, [] { return BaseShader::CreateFromEmbedded(kEffectFile).Detach(); });
    m_computeShader = m_ownShader;
    for (int i = 0; i < kLookupCount; ++i)
        m_lookupTextures[i] = TakeShared(g_lookupTextures[i], [i] { return MakeLookup(i); });
    // Three sets of arguments follow the mesh through its life: one for the indexed draw, one to
    // dispatch over the vertices and one to dispatch over the triangles.
    m_indexDrawArguments = MakeArguments(D3D11::DrawIndirectArgumentBuffer::kDrawIndexedInstanced);
    m_vertexDispatchArguments = MakeArguments(D3D11::DrawIndirectArgumentBuffer::kDispatch);
    m_triangleDispatchArguments = MakeArguments(D3D11::DrawIndirectArgumentBuffer::kDispatch);
    m_appendCountBuffer = MakeCountBuffer();
    m_triangleCountBuffer = MakeCountBuffer();
    // Created with zeros, so a kernel that reads the vertex count before any extraction finds an
    // empty mesh.
    m_vertexCountBuffer = Core::Ref<D3D11::StructuredBuffer>(new D3D11::StructuredBuffer());
    const uint32_t zeros[4] = {0, 0, 0, 0};
    m_vertexCountBuffer->Create(4, 4, false, true, zeros);

    m_triangleGeometry = Core::Ref<BaseGeometry>(new BaseGeometry());
    m_triangleGeometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    m_instanceGeometry = Core::Ref<BaseGeometry>(new BaseGeometry());
    m_instanceGeometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_POINTLIST;
    // The indirect draw takes a second geometry for the instance data. This one is a single point
    // with one float, which stands for one instance of the mesh.
    const float zero = 0.0f;
    Core::Ref<D3D11::VertexBuffer> instance(new D3D11::VertexBuffer());
    if (instance->Create(4, false, &zero)) {
        VertexStreamDesc desc;
        desc.m_element.SemanticName = "TEXCOORD";
        desc.m_element.Format = Platform::Gpu::FORMAT_R32_FLOAT;
        desc.m_stride = 4;
        m_instanceGeometry->AddVertexStream(instance.Get(), desc);
        m_instanceGeometry->m_vertexCount = 1;
        m_instanceGeometry->m_primitiveCount = 1;
    }
}

MarchingCubesMesher::~MarchingCubesMesher()
{
    // Borrowed buffers go back to the cache first; they belong to it and must not be released like
    // the shared textures and the effect.
    ReleaseFrame();
    for (int i = 0; i < kLookupCount; ++i) ReleaseShared(m_lookupTextures[i], g_lookupTextures[i]);
    ReleaseShared(m_ownShader, g_marchingCubesEffect);
    m_computeShader = nullptr;
}

// ---- plumbing

D3D11::StructuredBuffer* MarchingCubesMesher::Borrow(uint64_t count, uint32_t elementSize, bool counter)
{
    // Returns null without a device, for a count of zero, or when the byte size does not fit in 32
    // bits, so callers have to test the result. The product is formed in 64 bits: three 4-byte
    // entries per point of a 512^3 grid take about 1.6 billion bytes and pass, while 1024^3 needs
    // about 12.9 billion and is refused.
    D3D11::RenderTargetCache* cache = MesherCache();
    if (!cache || count == 0 || count * elementSize > 0xFFFFFFFFull) return nullptr;
    D3D11::StructuredBuffer* buffer = cache->GetStructuredBuffer(uint32_t(count), elementSize, false, counter);
    // A cached buffer keeps the counter from its previous use; without the reset, appends would
    // start behind entries of an older mesh. The contents are not cleared here, so callers that
    // depend on a starting value clear the buffer themselves.
    if (buffer && counter) buffer->ResetCounter();
    return buffer;
}

void MarchingCubesMesher::GiveBack(D3D11::StructuredBuffer*& buffer)
{
    // Unlocks the cache entry instead of releasing the buffer, and nulls the caller's pointer.
    // From then on the cache may lend the buffer to someone else, so anything still bound to it
    // has to be rebound or cleared. A null pointer is accepted.
    D3D11::RenderTargetCache* cache = MesherCache();
    if (buffer && cache) cache->UnlockCacheEntry(cache->GetStructuredBufferList(), buffer);
    buffer = nullptr;
}

bool MarchingCubesMesher::Has(const char* technique) const
{
    // Optional steps ask this first, so an effect without a given kernel skips the step instead of
    // failing.
    return m_computeShader && m_computeShader->GetTechnique(technique);
}

namespace {

void UnbindComputeViews()
{
    // Direct3D 11 does not allow a resource to be bound for writing and reading at once, and drops
    // the read binding if one is tried. Clearing the eight compute slots after a kernel lets the
    // next one read what it wrote.
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

} // namespace

bool MarchingCubesMesher::Run(RenderContext* context, const char* technique, uint32_t x, uint32_t y, uint32_t z)
{
    // Returns false, with nothing dispatched, when the effect lacks the technique or cannot select
    // it. The counts are thread groups, not grid points.
    BaseShader* shader = m_computeShader;
    if (!Has(technique) || !shader->SetTechnique(shader->GetTechnique(technique))) return false;
    if (context) {
        shader->DispatchAllPasses(*context, x, y, z);
    } else {
        // Without a render context the passes are stepped by hand on the device's own context. A
        // pass that cannot begin ends the loop, but End still runs to close the Begin.
        Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
        const uint32_t passes = shader->Begin();
        for (uint32_t i = 0; i < passes; ++i) {
            if (!shader->BeginPass(i)) break;
            if (gpu) gpu->Dispatch(x, y, z);
            shader->EndPass();
        }
        shader->End();
    }
    UnbindComputeViews();
    return true;
}

bool MarchingCubesMesher::RunIndirect(RenderContext* context, const char* technique,
                                      D3D11::DrawIndirectArgumentBuffer* arguments)
{
    // Like Run, but the group counts come from a GPU buffer, because the CPU does not know how
    // many vertices or triangles an earlier kernel produced. The arguments must have been brought
    // up to date by then.
    BaseShader* shader = m_computeShader;
    if (!arguments || !Has(technique) || !shader->SetTechnique(shader->GetTechnique(technique))) return false;
    if (context) {
        shader->DispatchAllPassesIndirect(*context, arguments);
    } else {
        const uint32_t passes = shader->Begin();
        for (uint32_t i = 0; i < passes; ++i) {
            if (!shader->BeginPass(i)) break;
            arguments->Dispatch();
            shader->EndPass();
        }
        shader->End();
    }
    UnbindComputeViews();
    return true;
}

void MarchingCubesMesher::BindGrid()
{
    BaseShader* shader = m_computeShader;
    if (!shader) return;
    // An empty dimension gives 0 instead of a division by zero.
    const float inverse[3] = {m_gridWidth ? 1.0f / float(m_gridWidth) : 0.0f,
                              m_gridHeight ? 1.0f / float(m_gridHeight) : 0.0f,
                              m_gridDepth ? 1.0f / float(m_gridDepth) : 0.0f};
    if (D3D11::ShaderParam* p = Variable(shader, "GRIDSIZE")) p->SetUInt3(m_gridWidth, m_gridHeight, m_gridDepth);
    if (D3D11::ShaderParam* p = Variable(shader, "INVGRIDSIZE")) p->SetFloat3(inverse);
    SetUInt(shader, "GRIDWIDTH", m_gridWidth);
    SetUInt(shader, "GRIDHEIGHT", m_gridHeight);
    SetUInt(shader, "GRIDDEPTH", m_gridDepth);
    SetUInt(shader, "TRIANGLECOUNTSCALE", m_triangleCountScale);
    SetUInt(shader, "USEPOTENTIALS", 0);
    // The textures are bound again for each mesh because the effect is shared, and another mesher
    // may have changed its variables since.
    for (int i = 0; i < kLookupCount; ++i)
        if (D3D11::ShaderParam* p = Variable(shader, kLookupSemantics[i])) p->SetTexture(m_lookupTextures[i]);
    BindCapacities();
}

void MarchingCubesMesher::BindCapacities()
{
    // Effect variables keep their last value, so this has to run again whenever a capacity or the
    // triangle scale changes, and before kernels that may follow another mesher's work on the same
    // effect.
    SetUInt(m_computeShader, "VERTEXCAPACITY", m_vertexCapacity);
    SetUInt(m_computeShader, "TRIANGLECAPACITY", m_triangleCapacity);
    SetUInt(m_computeShader, "TRIANGLECOUNTSCALE", m_triangleCountScale);
}

void MarchingCubesMesher::UpdateVertexArguments(RenderContext* context, D3D11::StructuredBuffer* positions)
{
    BaseShader* shader = m_computeShader;
    // Cleared first so that, with no position buffer to copy from, the count of the previous mesh
    // does not survive. The small kernel then turns the copied counter into dispatch arguments and
    // a vertex count.
    m_appendCountBuffer->ClearUnorderedAccessView();
    if (positions) positions->CopyCountTo(m_appendCountBuffer.Get());
    BindCapacities();
    SetRaw(shader, "APPENDCOUNTBUFFER", m_appendCountBuffer.Get());
    SetTwin(shader, "RWDRAWCALLBUFFER", m_vertexDispatchArguments.Get());
    SetBuffer(shader, "RWVERTEXCOUNTBUFFER", m_vertexCountBuffer.Get());
    Run(context, "GenerateAppendDispatchCall", 1, 1, 1);
    // The kernel wrote the twin; the buffer used by the indirect dispatch follows here, before any
    // vertex kernel runs.
    m_vertexDispatchArguments->UpdateCountBuffer();
    // The count was bound for writing a moment ago. Binding it for reading works because Run has
    // cleared the writable slots.
    SetBuffer(shader, "VERTEXCOUNTBUFFER", m_vertexCountBuffer.Get());
    SetBuffer(shader, "VERTEXPOSITIONBUFFER", positions);
}

void MarchingCubesMesher::UpdateTriangleArguments(RenderContext* context)
{
    BaseShader* shader = m_computeShader;
    // Expects m_triangleCountBuffer to hold the current count already; the extraction methods copy
    // it from the append counter just before the call. One kernel then writes the arguments for
    // both the triangle dispatch and the indexed draw.
    BindCapacities();
    SetRaw(shader, "RWTRIANGLECOUNTBUFFER", m_triangleCountBuffer.Get());
    SetTwin(shader, "RWDRAWCALLBUFFER", m_triangleDispatchArguments.Get());
    SetTwin(shader, "RWINDEXDRAWCALLBUFFER", m_indexDrawArguments.Get());
    // Without the kernel the twins hold nothing new, so the arguments are left as they were.
    if (Run(context, "GenerateIndexDataDispatchCall", 1, 1, 1)) {
        m_triangleDispatchArguments->UpdateCountBuffer();
        m_indexDrawArguments->UpdateCountBuffer();
    }
    SetRaw(shader, "TRIANGLECOUNTBUFFER", m_triangleCountBuffer.Get());
    SetBuffer(shader, "APPENDINDEXBUFFER", m_triangleList);
}

void MarchingCubesMesher::ReleaseMesh()
{
    // Gives back everything that belongs to the current mesh. The count and argument buffers stay,
    // since they are owned for the mesher's whole life and rewritten by the next extraction.
    ReleaseConnectivity();
    D3D11::RenderTargetCache* cache = MesherCache();
    if (m_triangleGeometry) {
        // The geometry may own its index buffer or just point at the borrowed one. An owned buffer
        // is released here; a borrowed one is unlocked below through m_indexBuffer, so it is not
        // let go twice.
        if (m_triangleGeometry->m_indexBuffer && m_triangleGeometry->m_ownsIndexBuffer)
            m_triangleGeometry->m_indexBuffer->Release();
        m_triangleGeometry->m_indexBuffer = nullptr;
        m_triangleGeometry->m_ownsIndexBuffer = false;
    }
    // Index buffers are kept in their own cache list, which is why GiveBack cannot be used for
    // them.
    if (m_indexBuffer && cache) cache->UnlockCacheEntry(cache->GetIndexBufferList(), m_indexBuffer);
    m_indexBuffer = nullptr;
    GiveBack(m_vertexPositions);
    GiveBack(m_vertexNormals);
    GiveBack(m_vertexColours);
    GiveBack(m_triangleList);
    // With zero capacities, Borrow refuses the later steps instead of working at the size of the
    // old mesh.
    m_vertexCapacity = m_triangleCapacity = 0;
}

void MarchingCubesMesher::ReleaseFrame() { ReleaseMesh(); }

void MarchingCubesMesher::ReleaseConnectivity()
{
    // Kept apart from ReleaseMesh because subdivision rebuilds the connectivity while the mesh
    // itself lives on.
    GiveBack(m_connectedVertices);
    GiveBack(m_vertexTriangleCounts);
    GiveBack(m_vertexTriangleIndices);
}

// ---- extraction

void MarchingCubesMesher::GenerateMarchingCubesGeometry(float potentialTarget, RenderContext* context,
                                                        D3D11::VolumeTexture* distance, D3D11::VolumeTexture* colour)
{
    // Released before the checks, so a call that cannot extract leaves an empty mesh and not last
    // frame's.
    ReleaseMesh();
    if (!FeatureLevelSupported() || !distance || !m_computeShader) return;
    m_gridWidth = distance->GetDesc().Width;
    m_gridHeight = distance->GetDesc().Height;
    m_gridDepth = distance->GetDesc().Depth;
    // Back to 1 for a fresh mesh; Subdivide multiplies it by 4 per step.
    m_triangleCountScale = 1;
    // Both counts are cleared up front, so that a later step which cannot run leaves a mesh of
    // zero vertices and triangles.
    m_vertexCountBuffer->ClearUnorderedAccessView(0);
    m_triangleCountBuffer->ClearUnorderedAccessView();
    BindGrid();
    BaseShader* shader = m_computeShader;
    SetFloat(shader, "POTENTIALTARGET", potentialTarget);
    SetVolume(shader, "POTENTIALTEXTURE", distance);
    SetVolume(shader, "GRIDCOLOURTARGET", colour);
    {
        GpuMarker section("GenerateMarchingCubesGeometry");
        // Marching cubes: every point's side of the surface first; the
        // extraction kernels test each corner of each cell and read the
        // samples only where the surface crosses. (An effect of the
        // document's without the sign pass extracts from the samples its own
        // way.) A word of the sign pass holds a run of seven points along x
        // with the next point, in two rows and two layers, so that the
        // vertex and triangle passes find a cell's corners in one word; a
        // thread of it writes four rows of eight layers of words.
        const uint32_t runsX = (m_gridWidth + 6) / 7, blocksY = (m_gridHeight + 3) / 4, blocksZ = (m_gridDepth + 7) / 8;
        // For a 64^3 grid, runsX is 70 / 7 = 10 words, blocksY is 67 / 4 = 16 and blocksZ is 71 /
        // 8 = 8. The buffer then takes 10 * 64 * 64 = 40960 words, and the dispatch below is 3 x 4
        // x 2 groups of four threads per axis.
        D3D11::StructuredBuffer* signs =
                m_method == kMarchingCubes ? Borrow(uint64_t(runsX) * m_gridHeight * m_gridDepth, 4, false) : nullptr;
        // Noted before the pass runs, because GiveBack nulls signs when the effect has no sign
        // kernel. That case still extracts, with a null sign buffer; having no room for the signs
        // does not.
        const bool haveSigns = signs != nullptr || m_method != kMarchingCubes;
        SetBuffer(shader, "RWGRIDSIGNBUFFER", signs);
        if (signs && !Run(context, "GenerateGridSigns", (runsX + 3) / 4, (blocksY + 3) / 4, (blocksZ + 3) / 4))
            GiveBack(signs);
        // The writable binding is dropped before the same buffer is offered for reading.
        SetBuffer(shader, "RWGRIDSIGNBUFFER", nullptr);
        SetBuffer(shader, "GRIDSIGNBUFFER", signs);
        if (!haveSigns) {
            // Without room for the signs there is no mesh this frame.
        } else if (m_method == kMarchingCubes) {
            ExtractMarchingCubes(context, colour);
        } else if (m_method == kSurfaceNets) {
            ExtractSurfaceNets(context, colour);
        }
        // Cleared before the buffer goes back, so the effect does not keep pointing at storage the
        // cache may lend out again.
        SetBuffer(shader, "GRIDSIGNBUFFER", nullptr);
        GiveBack(signs);
        // The count passed here matters just when there is no position buffer; otherwise
        // BuildVertexConnections takes that buffer's own size.
        BuildVertexConnections(m_triangleList, Capacity(GridPoints() / 4));
    }
    // The effect keeps no hold on the caller's volumes.
    SetVolume(shader, "POTENTIALTEXTURE", nullptr);
    SetVolume(shader, "GRIDCOLOURTARGET", nullptr);
}

void MarchingCubesMesher::ExtractMarchingCubes(RenderContext* context, D3D11::VolumeTexture* colour)
{
    BaseShader* shader = m_computeShader;
    const uint64_t n = GridPoints();
    // A group covers 4 x 4 x 4 grid points, rounded up so that a partial block at the edge is
    // still visited: 65 points need 68 / 4 = 17 groups.
    const uint32_t gx = (m_gridWidth + 3) / 4, gy = (m_gridHeight + 3) / 4, gz = (m_gridDepth + 3) / 4;
    D3D11::StructuredBuffer* table = nullptr;
    {
        GpuMarker section("GenerateVertexData");
        // Three entries per grid point, one for each axis, in line with the edge lookup texture,
        // which names an edge by its lower end and its axis. The vertex kernel fills the table,
        // and the triangle kernel reads it to find the vertices that cells share.
        table = Borrow(3 * n, 4, false);
        if (table) table->ClearUnorderedAccessView(kNone);
        // Room for three vertices per eight grid points: a 64^3 grid has 262144 points and gets
        // 98304 vertices. The capacity is read back from the buffer that was handed out, and the
        // kernels are told it through VERTEXCAPACITY.
        m_vertexPositions = Borrow(3 * n / 8, 16, true);
        m_vertexCapacity = m_vertexPositions ? m_vertexPositions->GetElementCount() : 0;
        SetBuffer(shader, "RWVERTEXPOSITIONBUFFER", m_vertexPositions);
        SetBuffer(shader, "RWVERTEXINDEXBUFFER", table);
        // Runs when both buffers exist. The arguments are updated either way, so a failed borrow
        // ends in an empty dispatch and not in the last mesh's counts.
        if (table && m_vertexPositions) Run(context, "GenerateVerticesCounter", gx, gy, gz);
        UpdateVertexArguments(context, m_vertexPositions);
    }
    // Has to come after the vertex arguments are updated, because the colour kernel is dispatched
    // with them.
    GenerateVertexColours(context, colour);
    {
        GpuMarker section("GenerateAppendIndexData");
        // Room for two triangles of three indices per grid point, 524288 for a 64^3 grid.
        m_triangleList = Borrow(2 * n, 12, true);
        m_triangleCapacity = m_triangleList ? m_triangleList->GetElementCount() : 0;
        SetBuffer(shader, "RWAPPENDINDEXBUFFER", m_triangleList);
        SetBuffer(shader, "VERTEXINDEXBUFFER", table);
        if (table && m_triangleList) Run(context, "GenerateAppendIndexBuffer", gx, gy, gz);
        // The append counter holds the triangle count just after the kernel. It is copied out now
        // because UpdateTriangleArguments reads m_triangleCountBuffer and not the counter.
        if (m_triangleList) m_triangleList->CopyCountTo(m_triangleCountBuffer.Get());
        UpdateTriangleArguments(context);
    }
    // The table is needed by the two kernels above and no longer; it is unbound and then returned.
    SetBuffer(shader, "VERTEXINDEXBUFFER", nullptr);
    GiveBack(table);
}

void MarchingCubesMesher::ExtractSurfaceNets(RenderContext* context, D3D11::VolumeTexture* colour)
{
    BaseShader* shader = m_computeShader;
    const uint64_t n = GridPoints();
    const uint32_t gx = (m_gridWidth + 3) / 4, gy = (m_gridHeight + 3) / 4, gz = (m_gridDepth + 3) / 4;
    GpuMarker section("GenerateVertexData");
    // Surface nets place at most one vertex in a cell, so one entry per grid point is enough here,
    // against three for marching cubes.
    D3D11::StructuredBuffer* table = Borrow(n, 4, false);
    if (table) table->ClearUnorderedAccessView(kNone);
    // As many entries as there are vertices, two words each: a 64^3 grid gets 3 * 262144 / 16 =
    // 49152 of both. The relaxation and index kernels read it after the vertices are made.
    D3D11::StructuredBuffer* lookup = Borrow(3 * n / 16, 8, false);
    m_vertexPositions = Borrow(3 * n / 16, 16, true);
    m_vertexCapacity = m_vertexPositions ? m_vertexPositions->GetElementCount() : 0;
    SetBuffer(shader, "RWVERTEXPOSITIONBUFFER", m_vertexPositions);
    SetBuffer(shader, "RWVERTEXINDEXBUFFER", table);
    SetBuffer(shader, "RWVERTEXGRIDLOOKUPBUFFER", lookup);
    // Passed on to the later steps, so that none of them runs on a table the vertex kernel did not
    // fill.
    const bool ready = table && lookup && m_vertexPositions;
    if (ready) Run(context, "GenerateSurfaceNetVertices", gx, gy, gz);
    UpdateVertexArguments(context, m_vertexPositions);
    SetBuffer(shader, "VERTEXINDEXBUFFER", table);
    SetBuffer(shader, "VERTEXGRIDLOOKUPBUFFER", lookup);
    // Colours at the unrelaxed vertices.
    GenerateVertexColours(context, colour);
    // The last argument is the triangle capacity, one per four grid points: 65536 for a 64^3 grid.
    RelaxAndJoinSurfaceNet(context, ready, false, n / 4);
    SetBuffer(shader, "VERTEXINDEXBUFFER", nullptr);
    SetBuffer(shader, "VERTEXGRIDLOOKUPBUFFER", nullptr);
    GiveBack(table);
    GiveBack(lookup);
}

void MarchingCubesMesher::GenerateGeometrySurfaceNetsOctree(RenderContext* context, D3D11::StructuredBuffer* octree,
                                                            D3D11::DrawIndirectArgumentBuffer* dispatch,
                                                            D3D11::StructuredBuffer* levelOffsets, int32_t levels,
                                                            float potentialTarget)
{
    ReleaseMesh();
    if (!FeatureLevelSupported() || !m_computeShader) return;
    // Clamped before the shift below, since shifting by a negative or too large amount is
    // undefined.
    levels = std::clamp(levels, 0, kMaxOctreeLevels);
    // The grid is a cube whose side doubles with each level.
    m_gridWidth = m_gridHeight = m_gridDepth = kOctreeBaseLevelSize << levels;
    m_triangleCountScale = 1;
    m_vertexCountBuffer->ClearUnorderedAccessView(0);
    m_triangleCountBuffer->ClearUnorderedAccessView();
    BindGrid();
    BaseShader* shader = m_computeShader;
    SetFloat(shader, "POTENTIALTARGET", potentialTarget);
    // Tested after the counts are cleared and the grid is bound, so a call without an octree
    // leaves an empty mesh with valid grid parameters.
    if (!octree || !dispatch || !levelOffsets) return;
    GpuMarker section("GenerateGeometrySurfaceNetsOctree");
    // Every working buffer is sized by the number of octree elements rather than by the full grid,
    // which would be far larger for deep trees.
    const uint32_t m = octree->GetElementCount();
    D3D11::StructuredBuffer* table = nullptr;
    D3D11::StructuredBuffer* lookup = nullptr;
    {
        GpuMarker vertices("GenerateVertexData");
        table = Borrow(m, 4, false);
        if (table) table->ClearUnorderedAccessView(kNone);
        lookup = Borrow(m, 8, false);
        m_vertexPositions = Borrow(m, 16, true);
        m_vertexCapacity = m_vertexPositions ? m_vertexPositions->GetElementCount() : 0;
        SetBuffer(shader, "OCTREEBUFFER", octree);
        SetBuffer(shader, "LEVELINDEXOFFSETBUFFER", levelOffsets);
        SetUInt(shader, "OCTREEBASELEVELSIZE", kOctreeBaseLevelSize);
        SetUInt(shader, "NUMOCTREELEVELS", uint32_t(levels));
        SetBuffer(shader, "RWVERTEXPOSITIONBUFFER", m_vertexPositions);
        SetBuffer(shader, "RWVERTEXINDEXBUFFER", table);
        SetBuffer(shader, "RWVERTEXGRIDLOOKUPBUFFER", lookup);
        // The caller supplies the arguments for this dispatch, because the number of occupied
        // octree elements is known on the GPU. From the next line on, the mesher's own vertex
        // arguments take over.
        if (table && lookup && m_vertexPositions) RunIndirect(context, "GenerateSurfaceNetVerticesOctree", dispatch);
        UpdateVertexArguments(context, m_vertexPositions);
    }
    const bool ready = table && lookup && m_vertexPositions;
    SetBuffer(shader, "VERTEXINDEXBUFFER", table);
    SetBuffer(shader, "VERTEXGRIDLOOKUPBUFFER", lookup);
    // Octree colours need a kernel of their own that reads the octree instead of a volume. Without
    // it m_vertexColours stays null, as ReleaseMesh left it. It runs before the relaxation, as on
    // the dense path.
    if (Has("GenerateVertexColoursOctree") && ready) {
        GpuMarker colours("GenerateVertexColours");
        m_vertexColours = Borrow(m_vertexCapacity, 4, false);
        SetBuffer(shader, "RWVERTEXCOLOURBUFFER", m_vertexColours);
        if (m_vertexColours) RunIndirect(context, "GenerateVertexColoursOctree", m_vertexDispatchArguments.Get());
    }
    // At most one triangle per octree element is kept room for.
    RelaxAndJoinSurfaceNet(context, ready, true, m);
    // The octree and its level offsets belong to the caller and the other two go back to the
    // cache, so the shared effect lets go of them all.
    for (const char* semantic : {"VERTEXINDEXBUFFER", "VERTEXGRIDLOOKUPBUFFER", "OCTREEBUFFER", "LEVELINDEXOFFSETBUFFER"})
        SetBuffer(shader, semantic, nullptr);
    GiveBack(table);
    GiveBack(lookup);
    if (m_vertexPositions) BuildVertexConnections(m_triangleList, m_vertexCapacity);
}

void MarchingCubesMesher::RelaxAndJoinSurfaceNet(RenderContext* context, bool ready, bool octree,
                                                 uint64_t triangleCapacity)
{
    BaseShader* shader = m_computeShader;
    {
        GpuMarker relax("RelaxSurfaceNet");
        // Each pass reads the current positions and writes a second buffer, so that a vertex sees
        // its neighbours as they were before the pass. The number of vertices does not change,
        // which keeps m_vertexDispatchArguments valid throughout.
        for (int32_t i = 0; ready && i < m_relaxIterations; ++i) {
            D3D11::StructuredBuffer* next = Borrow(m_vertexCapacity, 16, true);
            // Running out of room ends the relaxation early and keeps the last complete positions.
            if (!next) break;
            SetBuffer(shader, "VERTEXPOSITIONBUFFER", m_vertexPositions);
            SetBuffer(shader, "RWVERTEXPOSITIONBUFFER", next);
            RunIndirect(context, octree ? "SmoothSurfaceNetVerticesOctree" : "SmoothSurfaceNetVertices",
                        m_vertexDispatchArguments.Get());
            // The old buffer is returned after the kernel has read it, so no more than two
            // position buffers are held at a time.
            GiveBack(m_vertexPositions);
            m_vertexPositions = next;
        }
        // After the last pass the variable still points at the buffer that was just given back, so
        // it is set to the final one.
        SetBuffer(shader, "VERTEXPOSITIONBUFFER", m_vertexPositions);
    }
    GpuMarker indices("GenerateAppendIndexData");
    m_triangleList = Borrow(triangleCapacity, 12, true);
    m_triangleCapacity = m_triangleList ? m_triangleList->GetElementCount() : 0;
    SetBuffer(shader, "RWAPPENDINDEXBUFFER", m_triangleList);
    // The dispatch goes over the vertices and not the grid: a surface net joins existing vertices,
    // and these arguments already hold their number.
    if (ready && m_triangleList)
        RunIndirect(context, octree ? "GenerateSurfaceNetIndicesOctree" : "GenerateSurfaceNetIndices",
                    m_vertexDispatchArguments.Get());
    if (m_triangleList) m_triangleList->CopyCountTo(m_triangleCountBuffer.Get());
    UpdateTriangleArguments(context);
}

void MarchingCubesMesher::GenerateVertexColours(RenderContext* context, D3D11::VolumeTexture* colour)
{
    // Drops the old colours first, so a mesh that cannot be coloured ends with null and not with
    // colours of another mesh.
    GiveBack(m_vertexColours);
    if (!Has("GenerateVertexColours") || !m_vertexCapacity) return;
    GpuMarker section("GenerateVertexColours");
    m_vertexColours = Borrow(m_vertexCapacity, 4, false);
    if (!m_vertexColours) return;
    // Without a colour volume every vertex is white.
    m_vertexColours->ClearUnorderedAccessView(kNone);
    if (!colour) return;
    SetBuffer(m_computeShader, "VERTEXPOSITIONBUFFER", m_vertexPositions);
    SetBuffer(m_computeShader, "VERTEXCOUNTBUFFER", m_vertexCountBuffer.Get());
    SetBuffer(m_computeShader, "RWVERTEXCOLOURBUFFER", m_vertexColours);
    // Dispatched over the vertices, so UpdateVertexArguments must have run for these positions.
    RunIndirect(context, "GenerateVertexColours", m_vertexDispatchArguments.Get());
}

void MarchingCubesMesher::GenerateSurfaceNetMasks(float potentialTarget, D3D11::StructuredBuffer* destination,
                                                  D3D11::VolumeTexture* distance, RenderContext* context)
{
    if (!FeatureLevelSupported() || !distance || !destination || !m_computeShader) return;
    // The grid size members are overwritten here, and Subdivide, GenerateIndexBuffer and
    // RenderGeometry read them. A mesh from a volume of another size should be finished with
    // before this is called.
    m_gridWidth = distance->GetDesc().Width;
    m_gridHeight = distance->GetDesc().Height;
    m_gridDepth = distance->GetDesc().Depth;
    m_triangleCountScale = 1;
    const uint64_t n = GridPoints();
    // The destination needs at least one 4-byte element per grid point; anything else is refused
    // without a write.
    if (destination->GetElementCount() < n || destination->GetElementSize() != 4) return;
    BindGrid();
    SetFloat(m_computeShader, "POTENTIALTARGET", potentialTarget);
    SetVolume(m_computeShader, "POTENTIALTEXTURE", distance);
    // The kernel writes a borrowed buffer that is then copied, so the destination needs no
    // writable view of its own. If the kernel is missing, the destination keeps its contents.
    D3D11::StructuredBuffer* masks = Borrow(n, 4, false);
    if (!masks) return;
    SetBuffer(m_computeShader, "RWSURFACENETMASKBUFFER", masks);
    if (Run(context, "GenerateSurfaceNetMasks", (m_gridWidth + 3) / 4, (m_gridHeight + 3) / 4,
            (m_gridDepth + 3) / 4))
        if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
            // CopyResource requires both buffers to have the same size. For a larger destination
            // the region copy fills the front and leaves the elements behind it as they were.
            if (destination->GetElementCount() == masks->GetElementCount())
                gpu->CopyResource(destination->GetBuffer(), masks->GetBuffer());
            else
                gpu->CopySubresourceRegion(destination->GetBuffer(), 0, 0, 0, 0, masks->GetBuffer(), 0, nullptr);
        }
    SetBuffer(m_computeShader, "RWSURFACENETMASKBUFFER", nullptr);
    SetVolume(m_computeShader, "POTENTIALTEXTURE", nullptr);
    GiveBack(masks);
}

void MarchingCubesMesher::BuildVertexConnections(D3D11::StructuredBuffer* triangles, uint32_t vertexCapacity)
{
    BaseShader* shader = m_computeShader;
    // The per-vertex buffers must cover each index the triangles can hold, so the size of the
    // position buffer wins over the caller's number.
    if (m_vertexPositions) vertexCapacity = m_vertexPositions->GetElementCount();
    {
        GpuMarker section("CountTrianglesPerVertex");
        // Released before the checks, so connectivity of an earlier mesh cannot remain when the
        // new one is empty.
        ReleaseConnectivity();
        if (!triangles || !vertexCapacity) return;
        SetBuffer(shader, "VERTEXCOUNTBUFFER", m_vertexCountBuffer.Get());
        m_vertexTriangleCounts = Borrow(vertexCapacity, 4, false);
        // Twelve slots per vertex for the triangles around it: 1000 vertices take 12000 words.
        m_vertexTriangleIndices = Borrow(uint64_t(vertexCapacity) * 12, 4, false);
        if (!m_vertexTriangleCounts || !m_vertexTriangleIndices) return;
        // Borrowed storage still holds old numbers, and the kernel counts up from what it finds.
        // The index slots need no clearing, since the counts tell how many of them are valid.
        m_vertexTriangleCounts->ClearUnorderedAccessView(0);
        BindCapacities();
        SetBuffer(shader, "APPENDINDEXBUFFER", triangles);
        SetRaw(shader, "TRIANGLECOUNTBUFFER", m_triangleCountBuffer.Get());
        SetBuffer(shader, "RWVERTEXTRIANGLECOUNTBUFFER", m_vertexTriangleCounts);
        SetBuffer(shader, "RWVERTEXTRIANGLEINDEXBUFFER", m_vertexTriangleIndices);
        // This kernel goes over the triangles, so the triangle arguments must be up to date; the
        // next one goes over the vertices and uses the other set.
        RunIndirect(nullptr, "CountTrianglesPerVertex", m_triangleDispatchArguments.Get());
    }
    GpuMarker section("GenerateVertexConnections");
    // Sixteen slots per vertex for its neighbours. Subdivide sizes its edge table with the same
    // factor.
    m_connectedVertices = Borrow(uint64_t(vertexCapacity) * 16, 4, false);
    if (!m_connectedVertices) return;
    // The two buffers just written become inputs here, which fixes the order: triangles per vertex
    // first, neighbours from them second.
    SetBuffer(shader, "VERTEXTRIANGLECOUNTBUFFER", m_vertexTriangleCounts);
    SetBuffer(shader, "VERTEXTRIANGLEINDEXBUFFER", m_vertexTriangleIndices);
    SetBuffer(shader, "RWCONNECTEDVERTEXBUFFER", m_connectedVertices);
    RunIndirect(nullptr, "GenerateConnectedEdges", m_vertexDispatchArguments.Get());
    SetBuffer(shader, "CONNECTEDVERTEXBUFFER", m_connectedVertices);
}

// ---- refinement

int32_t MarchingCubesMesher::SmoothingPassCount(float iterations)
{
    // Written as a negated test so that a NaN also gives no pass.
    if (!(iterations > 0.0f)) return 0;
    const float whole = std::trunc(iterations);
    // A fraction above 0.02 adds one partial pass: 2.5 gives 3 passes and 2.01 gives 2. The limit
    // of 1000 is applied before the cast because converting a huge or infinite float to an integer
    // is undefined.
    const int32_t count = int32_t(std::min(whole, 1000.0f)) + (iterations - whole > 0.02f ? 1 : 0);
    return std::min(count, kMaxSmoothingPasses);
}

float MarchingCubesMesher::SmoothingPassWeight(float iterations, int32_t pass)
{
    // Full strength for the whole passes and the fraction for the last: 2.5 iterations give the
    // weights 1, 1 and 0.5. The setting can therefore be animated without a visible jump at each
    // whole number.
    return std::clamp(iterations - float(pass), 0.0f, 1.0f);
}

// A negative number of iterations means no pass, here and for the subdivision steps below.
int32_t MarchingCubesMesher::CollapsePassCount(int32_t iterations) { return std::clamp(iterations, 0, kMaxCollapsePasses); }

int32_t MarchingCubesMesher::SubdivisionStepCount(int32_t iterations) { return std::clamp(iterations, 0, kMaxSubdivisions); }

// Binds what the vertex refinement kernels read.
#define MC_BIND_VERTEX_INPUTS(shader)                                                      \
    SetBuffer(shader, "VERTEXCOUNTBUFFER", m_vertexCountBuffer.Get());                      \
    SetBuffer(shader, "CONNECTEDVERTEXBUFFER", m_connectedVertices);                        \
    SetBuffer(shader, "APPENDINDEXBUFFER", m_triangleList);                                 \
    SetBuffer(shader, "VERTEXTRIANGLECOUNTBUFFER", m_vertexTriangleCounts);                 \
    SetBuffer(shader, "VERTEXTRIANGLEINDEXBUFFER", m_vertexTriangleIndices);                \
    SetRaw(shader, "TRIANGLECOUNTBUFFER", m_triangleCountBuffer.Get())

void MarchingCubesMesher::SmoothVertices()
{
    BaseShader* shader = m_computeShader;
    // Needs the connectivity of the current mesh, so it has to follow an extraction or Subdivide.
    if (!Has("SmoothVertices") || !m_vertexPositions) return;
    GpuMarker section("SmoothVertices");
    BindCapacities();
    MC_BIND_VERTEX_INPUTS(shader);
    const int32_t passes = SmoothingPassCount(m_smoothingIterations);
    for (int32_t i = 0; i < passes; ++i) {
        // Borrowed without a counter, because smoothing moves existing vertices and leaves their
        // number alone.
        D3D11::StructuredBuffer* next = Borrow(m_vertexCapacity, 16, false);
        if (!next) break;
        // Set inside the loop because the last pass may be weaker than the others.
        SetFloat(shader, "SMOOTHINGWEIGHT", SmoothingPassWeight(m_smoothingIterations, i));
        SetBuffer(shader, "VERTEXPOSITIONBUFFER", m_vertexPositions);
        SetBuffer(shader, "RWVERTEXPOSITIONBUFFER", next);
        RunIndirect(nullptr, "SmoothVertices", m_vertexDispatchArguments.Get());
        // The result becomes the input of the next pass, and the buffer that was read goes back to
        // the cache.
        GiveBack(m_vertexPositions);
        m_vertexPositions = next;
    }
    // Points the effect at the final positions, or at the unchanged ones when no pass ran.
    SetBuffer(shader, "VERTEXPOSITIONBUFFER", m_vertexPositions);
}

void MarchingCubesMesher::CollapseEdges(float maxEdgeLength, int32_t iterations, const float directionWeights[3],
                                        float noiseScale)
{
    BaseShader* shader = m_computeShader;
    // Positions are rewritten while the triangle list, counts and capacity stay as they are.
    // Collapsed edges therefore remain in the list, as triangles that have shrunk.
    if (!shader || !m_vertexPositions) return;
    GpuMarker section("CollapseEdges");
    SetFloat(shader, "MAXEDGELENGTH", maxEdgeLength);
    if (D3D11::ShaderParam* p = Variable(shader, "EDGELENGTHWEIGHTDIRECTION")) p->SetFloat3(directionWeights);
    SetFloat(shader, "COLLAPSEEDGENOISESCALE", noiseScale);
    BindCapacities();
    MC_BIND_VERTEX_INPUTS(shader);
    const int32_t passes = CollapsePassCount(iterations);
    for (int32_t i = 0; i < passes; ++i) {
        // Borrowed once per pass, and null when the effect has no collapse kernel or there is no
        // room.
        D3D11::StructuredBuffer* next = Has("CollapseEdges") ? Borrow(m_vertexCapacity, 16, false) : nullptr;
        // Works in place on the current positions, so its result is what the collapse kernel reads
        // next.
        if (Has("WeightCollapseVertices")) {
            SetBuffer(shader, "RWVERTEXPOSITIONBUFFER", m_vertexPositions);
            RunIndirect(nullptr, "WeightCollapseVertices", m_vertexDispatchArguments.Get());
        }
        // Without a target buffer the pass ends after the weighting; the loop goes on because the
        // weighting kernel may still have work in later passes.
        if (!next) continue;
        SetBuffer(shader, "VERTEXPOSITIONBUFFER", m_vertexPositions);
        SetBuffer(shader, "RWVERTEXPOSITIONBUFFER", next);
        RunIndirect(nullptr, "CollapseEdges", m_vertexDispatchArguments.Get());
        GiveBack(m_vertexPositions);
        m_vertexPositions = next;
    }
    SetBuffer(shader, "VERTEXPOSITIONBUFFER", m_vertexPositions);
}

void MarchingCubesMesher::Subdivide(RenderContext* context)
{
    BaseShader* shader = m_computeShader;
    const int32_t steps = SubdivisionStepCount(m_subdivisionIterations);
    // Each step splits the mesh left by the one before it, so the loop also stops when a step ends
    // without positions or triangles.
    for (int32_t step = 0; step < steps && shader && m_vertexPositions && m_triangleList; ++step) {
        // The buffers are sized from the grid and not from the current mesh, so their size is the
        // same in every step.
        const uint64_t n = GridPoints();
        D3D11::StructuredBuffer* positions = nullptr;
        D3D11::StructuredBuffer* triangles = nullptr;
        {
            GpuMarker section("Subdivide");
            // Has a counter, unlike the triangles: new vertices are appended, and the counter
            // gives their number afterwards. For a 64^3 grid this is room for 786432 vertices,
            // 1048576 edge words and 524288 triangles.
            positions = Borrow(3 * n, 16, true);
            D3D11::StructuredBuffer* edges = Borrow(n / 4 * 16, 4, false);
            triangles = Borrow(2 * n, 12, false);
            // Either all three buffers are available or the step is dropped. Nothing of the
            // current mesh has been touched yet, so it stays usable as it is.
            if (!positions || !edges || !triangles) {
                GiveBack(positions);
                GiveBack(edges);
                GiveBack(triangles);
                return;
            }
            // Borrowed storage holds old data, so the edge table starts from zero.
            edges->ClearUnorderedAccessView(0);
            BindCapacities();
            MC_BIND_VERTEX_INPUTS(shader);
            SetBuffer(shader, "RWVERTEXPOSITIONBUFFER", positions);
            SetBuffer(shader, "VERTEXPOSITIONBUFFER", m_vertexPositions);
            SetBuffer(shader, "RWEDGEINDEXBUFFER", edges);
            SetBuffer(shader, "RWTRIANGLEINDEXBUFFER", triangles);
            // The order is fixed by the data: the existing vertices are carried over, the edge
            // kernel adds to the same buffer and records its work in the edge table, and the
            // triangle kernel reads that table. All three still use the arguments of the mesh
            // before the split.
            RunIndirect(context, "SubdivideCopyVertices", m_vertexDispatchArguments.Get());
            RunIndirect(context, "SubdivideEdges", m_vertexDispatchArguments.Get());
            SetBuffer(shader, "EDGEINDEXBUFFER", edges);
            RunIndirect(context, "SubdivideTriangles", m_triangleDispatchArguments.Get());
            SetBuffer(shader, "EDGEINDEXBUFFER", nullptr);
            GiveBack(edges);
        }
        // The old buffers were inputs of the kernels above, so they can go back now and not
        // earlier.
        GiveBack(m_triangleList);
        GiveBack(m_vertexPositions);
        m_triangleList = triangles;
        m_vertexPositions = positions;
        m_vertexCapacity = positions->GetElementCount();
        m_triangleCapacity = triangles->GetElementCount();
        // The vertex and triangle counts have both changed. The new vertex counter is copied out,
        // and one kernel rewrites both counts and the three sets of arguments.
        m_appendCountBuffer->ClearUnorderedAccessView();
        positions->CopyCountTo(m_appendCountBuffer.Get());
        BindCapacities();
        SetRaw(shader, "APPENDCOUNTBUFFER", m_appendCountBuffer.Get());
        SetRaw(shader, "RWTRIANGLECOUNTBUFFER", m_triangleCountBuffer.Get());
        SetBuffer(shader, "RWVERTEXCOUNTBUFFER", m_vertexCountBuffer.Get());
        SetTwin(shader, "RWDRAWCALLBUFFER", m_triangleDispatchArguments.Get());
        SetTwin(shader, "RWVERTEXDRAWCALLBUFFER", m_vertexDispatchArguments.Get());
        SetTwin(shader, "RWINDEXDRAWCALLBUFFER", m_indexDrawArguments.Get());
        if (Run(context, "GenerateSubdividedIndexDataDispatchCall", 1, 1, 1)) {
            m_triangleDispatchArguments->UpdateCountBuffer();
            m_vertexDispatchArguments->UpdateCountBuffer();
            m_indexDrawArguments->UpdateCountBuffer();
        }
        // Raised after the arguments kernel, which therefore still saw the scale from before this
        // step; kernels after this line see the new one. Two steps take it from 1 to 4 to 16.
        m_triangleCountScale *= 4;
        BindCapacities();
        SetBuffer(shader, "VERTEXPOSITIONBUFFER", m_vertexPositions);
        SetBuffer(shader, "APPENDINDEXBUFFER", m_triangleList);
        // The old neighbour lists describe vertices and triangles that no longer exist, and the
        // next step or a smoothing pass would read them.
        BuildVertexConnections(m_triangleList, m_vertexCapacity);
    }
}

void MarchingCubesMesher::GenerateNormals()
{
    // Normals are sized by m_vertexCapacity and computed from the current positions, so this
    // belongs after the steps that move or add vertices.
    GiveBack(m_vertexNormals);
    BaseShader* shader = m_computeShader;
    if (!Has("GenerateVertexNormals") || !m_vertexPositions) return;
    GpuMarker section("GenerateNormals");
    m_vertexNormals = Borrow(m_vertexCapacity, 16, false);
    if (!m_vertexNormals) return;
    BindCapacities();
    MC_BIND_VERTEX_INPUTS(shader);
    SetBuffer(shader, "VERTEXPOSITIONBUFFER", m_vertexPositions);
    // One buffer goes to two semantics, so the kernel can reach it as floats or as integers; a
    // semantic the effect does not declare is skipped.
    SetBuffer(shader, "RWVERTEXNORMALBUFFER", m_vertexNormals);
    SetBuffer(shader, "RWVERTEXNORMALUINTBUFFER", m_vertexNormals);
    RunIndirect(nullptr, "GenerateVertexNormals", m_vertexDispatchArguments.Get());
}

#undef MC_BIND_VERTEX_INPUTS

void MarchingCubesMesher::MorphToSdf(D3D11::VolumeTexture* volume, const Core::Matrix44& sdfToWorld,
                                     const Core::Matrix44& gridToWorld, float distanceScale)
{
    BaseShader* shader = m_computeShader;
    if (!shader || !volume || !m_vertexPositions) return;
    // The product applies from left to right: grid space to world, then world to the space of the
    // distance field. The second matrix is its inverse, for bringing results back to grid space.
    const Core::Matrix44 localToSdf = gridToWorld * Core::MatrixInverse(nullptr, sdfToWorld);
    const Core::Matrix44 sdfToLocal = Core::MatrixInverse(nullptr, localToSdf);
    if (D3D11::ShaderParam* p = Variable(shader, "LOCALTOSDFTRANSFORM")) p->SetMatrix(localToSdf);
    if (D3D11::ShaderParam* p = Variable(shader, "SDFTOLOCALTRANSFORM")) p->SetMatrix(sdfToLocal);
    SetFloat(shader, "SDFDISTANCESCALE", distanceScale);
    if (!Has("MorphToSdf")) return;
    // The kernel updates the positions in place, so each repetition starts from where the last one
    // left the vertices and no second buffer is needed.
    SetBuffer(shader, "RWVERTEXPOSITIONBUFFER", m_vertexPositions);
    SetVolume(shader, "SDFTEXTURE", volume);
    SetBuffer(shader, "VERTEXCOUNTBUFFER", m_vertexCountBuffer.Get());
    for (int32_t i = 0; i < kMorphPasses; ++i)
        RunIndirect(nullptr, "MorphToSdf", m_vertexDispatchArguments.Get());
    // Releases the effect's hold on the caller's volume.
    SetVolume(shader, "SDFTEXTURE", nullptr);
}

// ---- output

void MarchingCubesMesher::GenerateIndexBuffer()
{
    // Copies the triangle list into a real index buffer, since the indexed draw cannot read a
    // structured one. Call it after the last change to the triangles and before RenderGeometry,
    // which draws nothing without it.
    D3D11::RenderTargetCache* cache = MesherCache();
    GpuMarker section("GenerateIndexBuffer");
    if (m_triangleGeometry->m_indexBuffer && m_triangleGeometry->m_ownsIndexBuffer)
        m_triangleGeometry->m_indexBuffer->Release();
    m_triangleGeometry->m_indexBuffer = nullptr;
    m_triangleGeometry->m_ownsIndexBuffer = false;
    if (m_indexBuffer && cache) cache->UnlockCacheEntry(cache->GetIndexBufferList(), m_indexBuffer);
    m_indexBuffer = nullptr;
    // A triangle takes three 4-byte indices: 524288 triangles need 6291456 bytes. A size beyond 32
    // bits leaves the mesh without an index buffer.
    if (!cache || !m_triangleCapacity || uint64_t(m_triangleCapacity) * 12 > 0xFFFFFFFFull) return;
    m_indexBuffer = cache->GetIndexBuffer(m_triangleCapacity * 12);
    if (!m_indexBuffer) return;
    if (Has("CopyToIndexBuffer")) {
        BindCapacities();
        SetBuffer(m_computeShader, "APPENDINDEXBUFFER", m_triangleList);
        SetRaw(m_computeShader, "TRIANGLECOUNTBUFFER", m_triangleCountBuffer.Get());
        if (D3D11::ShaderParam* p = Variable(m_computeShader, "RWINDEXBUFFER"))
            p->SetUnorderedAccessView(m_indexBuffer->GetUnorderedAccessView());
        RunIndirect(nullptr, "CopyToIndexBuffer", m_triangleDispatchArguments.Get());
    }
    // The geometry borrows the pointer and is marked as not owning it, because the buffer goes
    // back to the cache and must not be released.
    m_triangleGeometry->m_indexBuffer = m_indexBuffer;
    m_triangleGeometry->m_ownsIndexBuffer = false;
    const uint64_t n = GridPoints();
    // These are estimates from the grid, capped at what 32 bits hold, and not the real size of the
    // mesh. The number of triangles drawn comes from m_indexDrawArguments.
    m_triangleGeometry->m_primitiveCount = Capacity(n);
    m_triangleGeometry->m_vertexCount = Capacity(3 * n);
}

void MarchingCubesMesher::UpdateIndexDrawArguments(RenderContext* context)
{
    // CaptureVertices changes the counts of its destination but not its indirect arguments;
    // calling this on the destination brings them in line before it is drawn.
    if (!m_computeShader) return;
    UpdateTriangleArguments(context);
}

void MarchingCubesMesher::BeginCapture(uint32_t width, uint32_t height, uint32_t depth)
{
    // Prepares this mesher to collect meshes from others, with fixed capacities in place of
    // grid-based ones. The counts start at zero and grow as CaptureVertices is called with it as
    // the destination.
    ReleaseMesh();
    D3D11::RenderTargetCache* cache = MesherCache();
    m_vertexPositions = Borrow(kCaptureVertices, 16, true);
    m_vertexColours = Borrow(kCaptureVertices, 4, false);
    m_vertexNormals = Borrow(kCaptureVertices, 16, false);
    m_vertexCountBuffer->ClearUnorderedAccessView(0);
    m_triangleCountBuffer->ClearUnorderedAccessView();
    // Captured triangles go straight into an index buffer, so m_triangleList stays null here.
    m_indexBuffer = cache ? cache->GetIndexBuffer(kCaptureTriangles * 12) : nullptr;
    m_triangleGeometry->m_indexBuffer = m_indexBuffer;
    m_triangleGeometry->m_ownsIndexBuffer = false;
    m_triangleGeometry->m_primitiveCount = kCaptureVertices;
    m_triangleGeometry->m_vertexCount = kCaptureVertices;
    m_gridWidth = width;
    m_gridHeight = height;
    m_gridDepth = depth;
    m_triangleCountScale = 1;
    // A buffer that could not be borrowed gives a capacity of zero, which the count kernel of
    // CaptureVertices then receives as its limit.
    m_vertexCapacity = m_vertexPositions ? kCaptureVertices : 0;
    m_triangleCapacity = m_indexBuffer ? kCaptureTriangles : 0;
}

void MarchingCubesMesher::CaptureVertices(MarchingCubesMesher* destination, RenderContext* context)
{
    BaseShader* shader = m_computeShader;
    // This mesher is the source. It cannot be its own destination, because its buffers would be
    // read and written by the same kernel.
    if (!destination || destination == this || !shader || !m_vertexPositions) return;
    GpuMarker section("CaptureVertices");
    SetUInt(shader, "TRIANGLECOUNTSCALE", m_triangleCountScale);
    SetBuffer(shader, "VERTEXPOSITIONBUFFER", m_vertexPositions);
    SetBuffer(shader, "VERTEXNORMALBUFFER", m_vertexNormals);
    SetBuffer(shader, "VERTEXCOLOURBUFFER", m_vertexColours);
    SetBuffer(shader, "VERTEXCOUNTBUFFER", m_vertexCountBuffer.Get());
    SetBuffer(shader, "APPENDINDEXBUFFER", m_triangleList);
    SetRaw(shader, "TRIANGLECOUNTBUFFER", m_triangleCountBuffer.Get());
    // The copy kernels read the destination's counts as they stood before this capture. They are
    // changed in the last step, so the vertex and triangle copies work from the same numbers.
    SetBuffer(shader, "DESTVERTEXCOUNTBUFFER", destination->m_vertexCountBuffer.Get());
    SetRaw(shader, "DESTTRIANGLECOUNTBUFFER", destination->m_triangleCountBuffer.Get());
    if (Has("CaptureVertices")) {
        SetBuffer(shader, "RWVERTEXPOSITIONBUFFER", destination->m_vertexPositions);
        SetBuffer(shader, "RWVERTEXNORMALBUFFER", destination->m_vertexNormals);
        SetBuffer(shader, "RWVERTEXCOLOURBUFFER", destination->m_vertexColours);
        RunIndirect(context, "CaptureVertices", m_vertexDispatchArguments.Get());
    }
    if (Has("CaptureTriangles") && destination->m_indexBuffer && m_triangleList) {
        // Writes into the destination's index buffer, with the triangle arguments of the source.
        if (D3D11::ShaderParam* p = Variable(shader, "RWINDEXBUFFER"))
            p->SetUnorderedAccessView(destination->m_indexBuffer->GetUnorderedAccessView());
        RunIndirect(context, "CaptureTriangles", m_triangleDispatchArguments.Get());
    }
    if (Has("UpdateCapturedGeometryCounts")) {
        // The destination's counts stay within its capacities.
        SetUInt(shader, "VERTEXCAPACITY", destination->m_vertexCapacity);
        SetUInt(shader, "TRIANGLECAPACITY", destination->m_triangleCapacity);
        SetRaw(shader, "RWTRIANGLECOUNTBUFFER", destination->m_triangleCountBuffer.Get());
        SetBuffer(shader, "RWVERTEXCOUNTBUFFER", destination->m_vertexCountBuffer.Get());
        Run(context, "UpdateCapturedGeometryCounts", 1, 1, 1);
        // Puts back this mesher's own limits, which the lines above replaced in the effect with
        // the destination's.
        BindCapacities();
    }
}

BaseGeometry* MarchingCubesMesher::RenderGeometry(RenderContext* context, BaseShader* shader,
                                                  D3D11::VolumeTexture* distance, float potentialTarget,
                                                  int32_t passType, float normalSmoothing)
{
    // This pass runs a compute kernel, so it uses the mesher's effect and ignores the one passed
    // in.
    if (passType == -15) shader = m_computeShader;
    if (!shader || !context) return nullptr;
    normalSmoothing = std::clamp(normalSmoothing, 0.0f, 1.0f);
    // The drawing effect is usually a different object from the compute effect, so the values set
    // by BindGrid are not there and are bound again.
    const float inverse[3] = {m_gridWidth ? 1.0f / float(m_gridWidth) : 0.0f,
                              m_gridHeight ? 1.0f / float(m_gridHeight) : 0.0f,
                              m_gridDepth ? 1.0f / float(m_gridDepth) : 0.0f};
    if (D3D11::ShaderParam* p = Variable(shader, "GRIDSIZE")) p->SetUInt3(m_gridWidth, m_gridHeight, m_gridDepth);
    if (D3D11::ShaderParam* p = Variable(shader, "INVGRIDSIZE")) p->SetFloat3(inverse);
    SetUInt(shader, "GRIDWIDTH", m_gridWidth);
    SetUInt(shader, "GRIDHEIGHT", m_gridHeight);
    SetUInt(shader, "GRIDDEPTH", m_gridDepth);
    for (int i = 0; i < kLookupCount; ++i)
        if (D3D11::ShaderParam* p = Variable(shader, kLookupSemantics[i])) p->SetTexture(m_lookupTextures[i]);
    SetVolume(shader, "POTENTIALTEXTURE", distance);
    SetFloat(shader, "POTENTIALTARGET", potentialTarget);
    SetBuffer(shader, "VERTEXPOSITIONBUFFER", m_vertexPositions);
    SetBuffer(shader, "VERTEXNORMALBUFFER", m_vertexNormals);
    SetBuffer(shader, "VERTEXCOLOURBUFFER", m_vertexColours);
    // The same list goes to both semantics, so a drawing effect can use either name.
    SetBuffer(shader, "INDEXBUFFER", m_triangleList);
    SetBuffer(shader, "APPENDINDEXBUFFER", m_triangleList);
    SetFloat(shader, "NORMALSMOOTHING", normalSmoothing);
    // The standard parameters read it from the shading state.
    context->m_materialState.m_normalSmoothing = normalSmoothing;
    SetRaw(shader, "TRIANGLECOUNTBUFFER", m_triangleCountBuffer.Get());
    SetUInt(shader, "TRIANGLECOUNTSCALE", m_triangleCountScale);
    GpuMarker section("RenderGeometry");
    // Tessellation follows the object's deform settings, except in three passes that are drawn
    // without it.
    const bool tessellate = context->m_objectDeformContext.m_tessellation != 0 && passType != -26 && passType != -21
                            && passType != -20;
    const char* technique = nullptr;
    // A pass that is not listed is drawn with the ordinary indexed technique.
    switch (passType) {
    case 3: technique = "RenderShadowIndexedGeometry"; break;
    case -15: technique = "CopyTriangleOctreeGeometry"; break;
    case -14:
    case -12: technique = "CaptureTriangleOctreeGeometry"; break;
    case -11: technique = "RenderNormalDepthSamplesPass"; break;
    case -9: technique = "RenderPixelCountsPass"; break;
    default: technique = tessellate ? "RenderIndexedGeometryTessellation" : "RenderIndexedGeometry"; break;
    }
    D3D11::ShaderTechnique* selected = shader->GetTechnique(technique);
    if (!selected || !shader->SetTechnique(selected)) return nullptr;
    // A compute pass over the triangles that draws nothing, so null is returned here even when it
    // succeeded.
    if (passType == -15) {
        shader->DispatchAllPassesIndirect(*context, m_triangleDispatchArguments.Get());
        UnbindComputeViews();
        return nullptr;
    }
    if (!m_triangleGeometry->m_indexBuffer) return nullptr;
    // A tessellated draw needs control point patches instead of a triangle list. The geometry is
    // kept between draws, so the old topology is restored below; otherwise the next plain draw
    // would be submitted as patches.
    const Platform::Gpu::PrimitiveTopology topology = m_triangleGeometry->m_topology;
    if (tessellate) m_triangleGeometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST;
    // The triangle count comes from the GPU arguments, so neither the capacity nor the counts
    // stored in the geometry limit the draw.
    m_triangleGeometry->DrawIndexedInstancedIndirect(context, shader, m_instanceGeometry.Get(),
                                                     m_indexDrawArguments.Get());
    m_triangleGeometry->m_topology = topology;
    return m_triangleGeometry.Get();
}

} // namespace Tessarine::Fwd
