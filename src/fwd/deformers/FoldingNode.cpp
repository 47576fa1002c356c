/*
 * Turns a layer's fold records into one matrix per record and then into one position per point, on
 * the CPU, and writes the positions to a GPU buffer. Fold picks the time, has FoldMatrices fill
 * m_matrices and sends each point through the matrix of the record it belongs to. Matrices act on
 * row vectors, with the translation in row 3, so a product applies its left factor first. The
 * buffer is kept between calls and replaced when the number of points changes.
 */
#include "fwd/deformers/FoldingNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/objectbase/FoldRecordSource.h"
#include "fwd/objectbase/ObjectTopology.h"
#include "fwd/render/RenderContext.h"
#include "resource/ObjectLayer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// The bool only gives the call a place to run during static initialisation; nothing reads it.
[[maybe_unused]] const bool g_foldingNodeParametersListed =
        Scenegraph::ListParameterTable("FoldingNode", kFoldingParameters);

using Vec = std::array<float, 3>;

Vec Minus(const float* a, const float* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec Cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// A vector of length 0 stays as it is.
Vec Normalised(const Vec& v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return length > 0.0f ? Vec{v[0] / length, v[1] / length, v[2] / length} : v;
}

} // namespace

FoldingNode::FoldingNode() { Scenegraph::NameParameters(*this, kFoldingParameters); }

FoldingNode::~FoldingNode()
{
    if (m_positions) m_positions->Release();
}

void FoldingNode::FoldMatrices(const TessarineResource::ObjectLayer& layer,
                               const std::vector<ObjectTopology::FoldRecord>& records, float t, float s,
                               std::vector<Core::Matrix44>& out)
{
    out.clear();
    const size_t n = layer.m_pointSkin.size();
    for (size_t i = 0; i < records.size(); ++i) {
        const ObjectTopology::FoldRecord& r = records[i];
        Core::Matrix44 m;
        m.SetIdentity();
        if (r.m_points[0] < n && r.m_points[1] < n && r.m_points[2] < n) {
            const float* a = layer.m_pointSkin[r.m_points[0]].m_position;
            const float* b = layer.m_pointSkin[r.m_points[1]].m_position;
            const float* c = layer.m_pointSkin[r.m_points[2]].m_position;
            // x runs along the hinge, y is the polygon's normal, and z lies in the polygon,
            // pointing from the hinge towards the third point. With a at the origin, b at (1, 0,
            // 0) and c at (0, 1, 0), y is (0, 0, 1) and z is (0, 1, 0).
            const Vec x = Normalised(Minus(b, a)), v = Normalised(Minus(c, a));
            const Vec y = Normalised(Cross(x, v)), z = Cross(y, x);
            // u opens the hinge and g grows the polygon. With m_order 5, s 100 and t 5.005, u is
            // 0.5 and the angle is half of 171 degrees; from t = 5.01 on it is 0 and the swing is
            // the identity.
            const float u = std::clamp((t - r.m_order) * s, 0.0f, 1.0f);
            const float g = std::clamp((t - r.m_orderLess3) * s, 0.0f, 1.0f);
            float angle = (1.0f - u) * kClosedAngle;
            if (r.m_randomBit == 0) angle = -angle;
            // Into the hinge's frame, shrunk towards the hinge, swung about
            // it, and back.
            Core::Matrix44 frame, grow, swing;
            frame.SetIdentity();
            for (int k = 0; k < 3; ++k) {
                frame.m[0][k] = x[size_t(k)];
                frame.m[1][k] = y[size_t(k)];
                frame.m[2][k] = z[size_t(k)];
                frame.m[3][k] = a[k];
            }
            // Scaling z alone keeps the hinge edge at full length; at g = 0 the polygon collapses
            // onto the hinge line.
            grow.SetScale(1.0f, 1.0f, g);
            swing.SetIdentity();
            swing.m[1][1] = std::cos(angle);
            swing.m[1][2] = std::sin(angle);
            swing.m[2][1] = -std::sin(angle);
            swing.m[2][2] = std::cos(angle);
            m = Core::MatrixInverse(nullptr, frame) * grow * swing * frame;
        }
        // The record's own fold is applied first, then the parent's matrix, which already includes
        // the folds of its ancestors.
        if (r.m_parent != -1) {
            // Children follow their parents, which come first.
            if (r.m_parent >= 0 && size_t(r.m_parent) < i)
                m = m * out[size_t(r.m_parent)];
            else
                TESS_LOG(2, "FoldingNode", "polygonFolds[i].m_parentIndex < i") << "";
        }
        // Pushed for records with bad point indices too, so that out[i] stays the matrix of
        // records[i]; the parent and point lookups depend on it.
        out.push_back(m);
    }
}

void FoldingNode::Fold(TessarineResource::ObjectLayer* layer, RenderContext* context)
{
    if (!layer || !context) return;
    const std::vector<ObjectTopology::FoldRecord>* records = nullptr;
    const std::vector<int32_t>* recordPerPoint = nullptr;
    auto* folded = dynamic_cast<FoldRecordSource*>(layer);
    if (!folded) return;
    folded->GetFoldData(records, recordPerPoint);
    const float t = m_useFertilizerTime != 0 ? context->m_drawSettings.m_growTime : m_foldingTime.GetValue();
    FoldMatrices(*layer, *records, t, m_foldSpeed.GetValue(), m_matrices);

    const uint32_t count = uint32_t(layer->m_pointSkin.size());
    if (count != m_positionCount && m_positions) {
        m_positions->Release();
        m_positions = nullptr;
    }
    if (count == 0 || !D3D11::RenderDevice::GetInstance()) return;
    if (!m_positions) {
        m_positions = new D3D11::StructuredBuffer();
        // On failure the pointer goes back to null, so the next call tries again.
        if (!m_positions->Create(count * 3, 4, true, false, nullptr)) {
            m_positions->Release();
            m_positions = nullptr;
            return;
        }
    }
    m_positionCount = count;
    auto* out = static_cast<float*>(m_positions->Lock());
    if (!out) return;
    const std::vector<int32_t>& foldOf = *recordPerPoint;
    for (uint32_t j = 0; j < count; ++j) {
        const float* p = layer->m_pointSkin[j].m_position;
        // A point without a record, or whose record has no matrix, is copied unmoved.
        const int32_t f = j < foldOf.size() ? foldOf[j] : -1;
        if (f >= 0 && size_t(f) < m_matrices.size()) {
            const Core::Matrix44& m = m_matrices[size_t(f)];
            for (int k = 0; k < 3; ++k) out[3 * j + k] = p[0] * m.m[0][k] + p[1] * m.m[1][k] + p[2] * m.m[2][k] + m.m[3][k];
        } else {
            for (int k = 0; k < 3; ++k) out[3 * j + k] = p[k];
        }
    }
    m_positions->Unlock();
}

} // namespace Tessarine::Fwd
