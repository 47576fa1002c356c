// Camera evaluation: projection matrices, screen rays and ray-triangle hits beside numpy (one Python run for the
// whole table), world-to-screen and visibility, the up direction's fallbacks and flips, node-driven positions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "support/Shell.h"
#include "support/TestPaths.h"

using namespace Tessarine::fbx;

namespace {

struct EvalCamLens {
    double filmW, filmH, nearPlane, farPlane;
    int type;
    double focal, zoom, offsetX, offsetY;
};

void EvalCamSet(FbxCamera* camera, int32_t row, double value)
{
    FbxObjectProperty property = camera->Property(row);
    property.SetDouble(value);
}

void EvalCamSet3(FbxCamera* camera, int32_t row, double x, double y, double z)
{
    FbxObjectProperty property = camera->Property(row);
    const double v[3] = {x, y, z};
    property.SetDouble3(v);
}

void EvalCamApply(FbxCamera* camera, const EvalCamLens& lens)
{
    EvalCamSet(camera, FbxCamera::FilmWidth, lens.filmW);
    EvalCamSet(camera, FbxCamera::FilmHeight, lens.filmH);
    EvalCamSet(camera, FbxCamera::NearPlane, lens.nearPlane);
    EvalCamSet(camera, FbxCamera::FarPlane, lens.farPlane);
    FbxObjectProperty type = camera->Property(FbxCamera::CameraProjectionType);
    const int32_t value = lens.type;
    type.SetValue(&value, kFbxEnumType);
    EvalCamSet(camera, FbxCamera::FocalLength, lens.focal);
    EvalCamSet(camera, FbxCamera::OrthoZoom, lens.zoom);
    EvalCamSet(camera, FbxCamera::FilmOffsetX, lens.offsetX);
    EvalCamSet(camera, FbxCamera::FilmOffsetY, lens.offsetY);
}

std::string EvalCamLensText(const EvalCamLens& l)
{
    std::ostringstream out;
    out.precision(17);
    out << l.filmW << ' ' << l.filmH << ' ' << l.nearPlane << ' ' << l.farPlane << ' ' << l.type << ' ' << l.focal
        << ' ' << l.zoom << ' ' << l.offsetX << ' ' << l.offsetY;
    return out.str();
}

class EvalCamTest : public ::testing::Test {
protected:
    void SetUp() override { manager = FbxManager::Create(); }
    void TearDown() override { manager->Destroy(); }
    FbxCamera* NewCamera() { return FbxCamera::Create(manager, "cam"); }
    FbxManager* manager = nullptr;
};

TEST_F(EvalCamTest, ProjectionsRaysAndTriangleHitsMatchNumpy)
{
    struct Projection {
        int w, h;
        bool fit;
        EvalCamLens lens;
    };
    const std::vector<Projection> projections = {
            {640, 480, true, {1.417, 0.945, 10, 4000, 0, 35, 1, 0, 0}},
            {640, 480, false, {1.417, 0.945, 10, 4000, 0, 50, 1, 0, 0}},
            {480, 640, true, {0.98, 0.735, 0.5, 100, 0, 18, 1, 0.1, -0.05}},
            {800, 600, true, {1.417, 0.945, 1, 500, 0, 35, 1, 0.2, 0}}, // one offset moves one axis
            {800, 600, true, {1.417, 0.945, 1, 500, 1, 35, 2.5, 0.1, 0.3}},
            {800, 600, true, {1.417, 0.945, 1, 500, 1, 35, 1, 0, 0}},
            {800, 600, true, {1.417, 0.945, 1, 500, 7, 35, 1, 0, 0}}, // unknown projection: identity
            {0, 600, true, {1.417, 0.945, 1, 500, 0, 35, 1, 0, 0}},   // no viewport
            {800, 600, true, {1.417, 0.945, 0, 500, 0, 35, 1, 0, 0}}, // near plane 0
            {800, 600, true, {1.417, 0.945, 10, 5, 0, 35, 1, 0, 0}},  // far before near
            {800, 600, true, {1.417, 0.945, 1, 500, 0, 0, 1, 0, 0}},  // no focal length
            {800, 600, true, {1.417, 0.945, 5, 5, 1, 35, 1, 0, 0}},   // orthogonal without depth range
            {800, 600, true, {0, 0.945, 1, 500, 0, 35, 1, 0, 0}},     // no film
    };
    struct Ray {
        EvalCamLens lens;
        double eye[3], target[3], up[3];
        float x, y, w, h;
    };
    const std::vector<Ray> rays = {
            {{1.417, 0.945, 1, 1000, 0, 35, 1, 0, 0}, {0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 320, 240, 640, 480},
            {{1.417, 0.945, 1, 1000, 0, 35, 1, 0, 0}, {5, 3, 10}, {1, -1, 0}, {0, 1, 0}, 10, 20, 640, 480},
            {{1.417, 0.945, 0.1, 300, 0, 20, 1, 0.1, 0.2}, {-4, 7, 2}, {3, 0, -5}, {0, 0, 1}, 600, 50, 640, 480},
            {{0.98, 0.735, 1, 1000, 0, 50, 1, 0, 0}, {0, 10, 0.5}, {0, 0, 0}, {0, 1, 0}, 100, 300, 480, 640},
            {{1.417, 0.945, 1, 1000, 1, 35, 3, 0, 0}, {0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 100, 100, 640, 480},
            // Planes beyond one unit (the defaults): the ray still runs into the scene.
            {{1.417, 0.945, 10, 4000, 0, 35, 1, 0, 0}, {0, 0, 50}, {0, 0, 0}, {0, 1, 0}, 320, 240, 640, 480},
    };
    struct Triangle {
        double o[3], d[3], a[3], b[3], c[3];
        bool cull;
    };
    std::vector<Triangle> triangles = {
            {{0.2, 0.2, 5}, {0, 0, -1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true},     // front face
            {{0.2, 0.2, -5}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true},     // back face, culled
            {{0.2, 0.2, -5}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false},    // back face, kept
            {{0.2, 0.2, 1e-7}, {0, 0, -1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false}, // too close to count
            {{0.9, 0.9, 5}, {0, 0, -1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false},    // outside the edge
            {{0, 0, 5}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false},         // parallel
    };
    std::srand(7);
    auto rnd = [] { return (std::rand() % 2001 - 1000) / 250.0; };
    for (int i = 0; i < 60; ++i) {
        Triangle t{};
        for (double* v : {t.o, t.d, t.a, t.b, t.c})
            for (int k = 0; k < 3; ++k) v[k] = rnd();
        t.cull = i % 2 == 0;
        if (i % 3 != 0) {
            // Most rays aim near the triangle's centre, so that hits are as common as misses.
            for (int k = 0; k < 3; ++k) t.d[k] = (t.a[k] + t.b[k] + t.c[k]) / 3.0 - t.o[k] + 0.2 * rnd();
        }
        triangles.push_back(t);
    }

    std::ostringstream input;
    input.precision(17);
    for (const Projection& p : projections)
        input << "proj " << p.w << ' ' << p.h << ' ' << (p.fit ? 1 : 0) << ' ' << EvalCamLensText(p.lens) << '\n';
    for (const Ray& r : rays) {
        input << "ray " << EvalCamLensText(r.lens);
        for (const double* v : {r.eye, r.target, r.up}) input << ' ' << v[0] << ' ' << v[1] << ' ' << v[2];
        input << ' ' << r.x << ' ' << r.y << ' ' << r.w << ' ' << r.h << '\n';
    }
    for (const Triangle& t : triangles) {
        input << "mt";
        for (const double* v : {t.o, t.d, t.a, t.b, t.c}) input << ' ' << v[0] << ' ' << v[1] << ' ' << v[2];
        input << ' ' << (t.cull ? 1 : 0) << '\n';
    }
    const std::string folder = ::testing::TempDir();
    const std::string path = folder + "/eval_camera_cases.txt";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(input.str().c_str(), file);
    std::fclose(file);
    const std::string script = TessTest::SourceDir() + "/tests/tools/fbx_camera_view.py";
    std::istringstream output(TessTest::ShellOutput("/usr/bin/python3 " + TessTest::ShellQuote(script) + " "
                                                    + TessTest::ShellQuote(path)));
    std::remove(path.c_str());

    std::string line;
    for (size_t i = 0; i < projections.size(); ++i) {
        ASSERT_TRUE(std::getline(output, line)) << "oracle output ended at projection " << i;
        std::istringstream numbers(line);
        FbxCamera* camera = NewCamera();
        EvalCamApply(camera, projections[i].lens);
        const FbxMatrix4x4 m = camera->ComputeProjectionMatrix(projections[i].w, projections[i].h, projections[i].fit);
        for (int e = 0; e < 16; ++e) {
            double expected = 0.0;
            numbers >> expected;
            EXPECT_NEAR(m.ElementAt(e / 4, e % 4), expected, 1e-9 * (1.0 + std::fabs(expected)))
                    << "projection " << i << " element " << e;
        }
    }
    for (size_t i = 0; i < rays.size(); ++i) {
        ASSERT_TRUE(std::getline(output, line)) << "oracle output ended at ray " << i;
        std::istringstream numbers(line);
        const Ray& r = rays[i];
        FbxCamera* camera = NewCamera();
        EvalCamApply(camera, r.lens);
        EvalCamSet3(camera, FbxCamera::Position, r.eye[0], r.eye[1], r.eye[2]);
        EvalCamSet3(camera, FbxCamera::InterestPosition, r.target[0], r.target[1], r.target[2]);
        EvalCamSet3(camera, FbxCamera::UpVector, r.up[0], r.up[1], r.up[2]);
        const FbxVec4d ray = camera->ComputeScreenRay(r.x, r.y, r.w, r.h);
        EXPECT_GT(ray.DotProduct(FbxVec4d(r.target) - FbxVec4d(r.eye)), 0.0) << "ray " << i << " leaves the scene";
        for (int k = 0; k < 3; ++k) {
            double expected = 0.0;
            numbers >> expected;
            EXPECT_NEAR(ray[k], expected, 1e-7) << "ray " << i << " component " << k;
        }
    }
    int hits = 0;
    for (size_t i = 0; i < triangles.size(); ++i) {
        ASSERT_TRUE(std::getline(output, line)) << "oracle output ended at triangle " << i;
        std::istringstream numbers(line);
        int expectHit = -1;
        numbers >> expectHit;
        const Triangle& t = triangles[i];
        auto v = [](const double* p) { return FbxVec4d(p[0], p[1], p[2], 1.0); };
        double distance = -1.0;
        const bool hit = FbxNode::IntersectRayTriangle(distance, v(t.o), v(t.d), v(t.a), v(t.b), v(t.c), t.cull);
        EXPECT_EQ(hit, expectHit == 1) << "triangle " << i;
        if (hit && expectHit == 1) {
            double expected = 0.0;
            numbers >> expected;
            EXPECT_NEAR(distance, expected, 1e-9 * (1.0 + expected)) << "triangle " << i;
            ++hits;
        }
    }
    EXPECT_GT(hits, 10); // the random table exercises hits as well as misses
}

TEST_F(EvalCamTest, WorldToScreenAndVisibility)
{
    FbxCamera* camera = NewCamera();
    EvalCamApply(camera, {1.417, 0.945, 1, 100, 0, 35, 1, 0, 0});
    const FbxMatrix4x4 toCamera; // the camera at the origin, looking along its X axis
    const FbxMatrix4x4 toScreen = camera->ComputeWorldToScreen(640, 480, toCamera);
    EXPECT_NE(toScreen.Compare(FbxMatrix4x4(), 1e-6), 0);

    EXPECT_TRUE(camera->IsPointInView(toScreen, toCamera, FbxVec4d(10, 0, 0, 1)));
    EXPECT_TRUE(camera->IsPointInView(toScreen, toCamera, FbxVec4d(10, 1, 1, 0)));   // w is taken as 1
    EXPECT_FALSE(camera->IsPointInView(toScreen, toCamera, FbxVec4d(0.5, 0, 0, 1))); // before the near plane
    EXPECT_FALSE(camera->IsPointInView(toScreen, toCamera, FbxVec4d(150, 0, 0, 1))); // past the far plane
    EXPECT_FALSE(camera->IsPointInView(toScreen, toCamera, FbxVec4d(10, 0, 50, 1))); // far off to the side

    auto box = [](double x0, double x1, double s0, double s1, FbxVec4d(&corners)[8]) {
        for (int c = 0; c < 8; ++c) corners[c] = FbxVec4d((c & 1) ? x1 : x0, (c & 2) ? s1 : s0, (c & 4) ? s1 : s0, 1.0);
    };
    FbxVec4d corners[8];
    box(5, 20, -1, 1, corners);
    EXPECT_TRUE(camera->IsBoundingBoxInView(toScreen, toCamera, corners));
    box(-20, 0.5, -1, 1, corners); // wholly before the near plane
    EXPECT_FALSE(camera->IsBoundingBoxInView(toScreen, toCamera, corners));
    box(5, 20, 200, 300, corners); // beside the view
    EXPECT_FALSE(camera->IsBoundingBoxInView(toScreen, toCamera, corners));
    box(5, 20, -300, 300, corners); // larger than the view on every side
    EXPECT_TRUE(camera->IsBoundingBoxInView(toScreen, toCamera, corners));
    EXPECT_FALSE(camera->IsBoundingBoxInView(toScreen, toCamera, nullptr));

    // Without a projection the world-to-screen matrix is the identity.
    EXPECT_EQ(camera->ComputeWorldToScreen(0, 480, toCamera).Compare(FbxMatrix4x4(), 1e-12), 0);
}

TEST_F(EvalCamTest, UpDirectionFallbacksFlipsAndRoll)
{
    auto near = [](const FbxVec4d& v, double x, double y, double z) {
        return std::fabs(v.x - x) < 1e-9 && std::fabs(v.y - y) < 1e-9 && std::fabs(v.z - z) < 1e-9;
    };
    FbxCamera* camera = NewCamera();
    EvalCamSet3(camera, FbxCamera::UpVector, 0, 1, 0);
    // Eye on the look-at point: the view runs along X.
    EXPECT_TRUE(near(camera->EvaluateUpDirection(FbxVec4d(2, 2, 2, 1), FbxVec4d(2, 2, 2, 1)), 0, 1, 0));
    EXPECT_TRUE(near(camera->GetRememberedUpDirection(), 0, 1, 0));

    // An up vector along the view falls back to the remembered direction.
    EvalCamSet3(camera, FbxCamera::UpVector, 1, 0, 0);
    camera->SetRememberedUpDirection(FbxVec4d(0, 0, 1, 0));
    EXPECT_TRUE(near(camera->EvaluateUpDirection(FbxVec4d(5, 0, 0, 1), FbxVec4d(0, 0, 0, 1)), 0, 0, 1));

    // An answer opposite to the remembered one is turned half a turn about the view: it stays on its side.
    EvalCamSet3(camera, FbxCamera::UpVector, 0, 1, 0);
    camera->SetRememberedUpDirection(FbxVec4d(0, -1, 0, 0));
    EXPECT_TRUE(near(camera->EvaluateUpDirection(FbxVec4d(5, 0, 0, 1), FbxVec4d(0, 0, 0, 1)), 0, -1, 0));
    EXPECT_TRUE(near(camera->GetRememberedUpDirection(), 0, -1, 0));

    // A roll of 90 degrees turns the up direction onto the side axis.
    camera->SetRememberedUpDirection(FbxVec4d(0, 1, 0, 0));
    EvalCamSet(camera, FbxCamera::Roll, 90.0);
    const FbxVec4d rolled = camera->EvaluateUpDirection(FbxVec4d(5, 0, 0, 1), FbxVec4d(0, 0, 0, 1));
    EXPECT_NEAR(std::fabs(rolled.z), 1.0, 1e-9);
    EXPECT_NEAR(rolled.y, 0.0, 1e-9);

    // A zero direction takes nothing away.
    const FbxVec4d v(1, 2, 3, 1);
    EXPECT_TRUE(near(FbxCamera::PerpendicularComponent(v, FbxVec4d()), 1, 2, 3));
    EXPECT_TRUE(near(FbxCamera::PerpendicularComponent(v, FbxVec4d(0, 0, 2, 0)), 1, 2, 0));
}

TEST_F(EvalCamTest, PositionAndLookAtFromTheNode)
{
    FbxScene* scene = FbxScene::Create(manager, "scene");
    FbxCamera* camera = FbxCamera::CreateIn(scene, "cam");
    EvalCamSet3(camera, FbxCamera::Position, 7, 8, 9);
    EvalCamSet3(camera, FbxCamera::InterestPosition, -1, -2, -3);
    FbxVec4d p = camera->EvaluatePosition();
    EXPECT_DOUBLE_EQ(p.x, 7);
    EXPECT_DOUBLE_EQ(p.w, 1);
    EXPECT_DOUBLE_EQ(camera->EvaluateLookAtPosition().z, -3);

    FbxNode* node = FbxNode::CreateIn(scene, "camNode");
    scene->GetRootNode()->AddChild(node);
    node->SetNodeAttribute(camera);
    const double t[3] = {1, 2, 3};
    node->LclTranslation.Set(t);
    p = camera->EvaluatePosition();
    EXPECT_DOUBLE_EQ(p.y, 2);
    EXPECT_DOUBLE_EQ(camera->EvaluateLookAtPosition().z, -3); // no target, rotation not animated

    // An animated rotation without target: one unit along the node's X axis.
    FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, "take");
    FbxAnimLayer* layer = FbxAnimLayer::CreateIn(scene, "base");
    stack->AddMember(layer);
    scene->SelectAnimStack(stack);
    ASSERT_NE(layer->CreateCurveNode(node->LclRotation), nullptr);
    FbxVec4d look = camera->EvaluateLookAtPosition(FbxTickTime(0));
    EXPECT_NEAR(look.x, 2, 1e-9);
    EXPECT_NEAR(look.y, 2, 1e-9);

    FbxNode* target = FbxNode::CreateIn(scene, "target");
    scene->GetRootNode()->AddChild(target);
    const double at[3] = {4, 5, 6};
    target->LclTranslation.Set(at);
    node->AssignLookAtTarget(target);
    look = camera->EvaluateLookAtPosition(FbxTickTime(0));
    EXPECT_NEAR(look.x, 4, 1e-9);
    EXPECT_NEAR(look.z, 6, 1e-9);
}

} // namespace
