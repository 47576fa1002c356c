// Matrices and quaternions against numpy: a seeded table of affine transforms
// (translation, Euler rotation in each of the six orders, scaling, negative
// scalings included) with their inverses, chained products and rotation
// quaternions; general 4x4 inverses (projective rows included); slerp. The
// Python peer builds every matrix itself from the same angles, so both the
// conventions (row vectors, order of the turns, product order) and the
// arithmetic are checked. One Python process serves the whole table.

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/core/FbxQuat.h"
#include "sdk/fbx/core/FbxVector.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using Tessarine::fbx::FbxAffineMatrix;
using Tessarine::fbx::FbxMatrix4x4;
using Tessarine::fbx::FbxQuat;
using Tessarine::fbx::FbxVec4d;

namespace {

// Deterministic uniform numbers (a 64-bit LCG: the table is the same on every
// standard library).
struct MathPeerRandom {
    uint64_t state = 0x2545F4914F6CDD1DULL;
    double Uniform(double low, double high)
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return low + (high - low) * static_cast<double>(state >> 11) / 9007199254740992.0;
    }
    // A magnitude in [0.25, 3] with a random sign.
    double Scaling() { return Uniform(0.25, 3.0) * (Uniform(0, 1) < 0.2 ? -1.0 : 1.0); }
};

struct MathPeerAffine {
    FbxVec4d t, r, s;
    int order;
};

std::vector<double> MathPeerNumbers(const std::string& line)
{
    std::vector<double> numbers;
    std::istringstream in(line);
    double v;
    while (in >> v) numbers.push_back(v);
    return numbers;
}

::testing::AssertionResult MathPeerSame(const double* actual, const double* expected, int count, double tolerance)
{
    for (int i = 0; i < count; ++i) {
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance * (1.0 + std::fabs(expected[i])))) {
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << actual[i] << " against numpy's " << expected[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// Same rotation: q or -q.
::testing::AssertionResult MathPeerSameRotation(const FbxQuat& q, const double* expected, double tolerance)
{
    const double plus[4] = {q.x, q.y, q.z, q.w};
    const double minus[4] = {-q.x, -q.y, -q.z, -q.w};
    if (MathPeerSame(plus, expected, 4, tolerance) || MathPeerSame(minus, expected, 4, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "quaternion " << q.x << " " << q.y << " " << q.z << " " << q.w
                                         << " against numpy's " << expected[0] << " " << expected[1] << " "
                                         << expected[2] << " " << expected[3];
}

} // namespace

TEST(FbxMathPeer, AffineMatricesInversesProductsAndQuaternionsMatchNumpy)
{
    MathPeerRandom random;
    std::vector<MathPeerAffine> affines;
    for (int i = 0; i < 120; ++i) {
        MathPeerAffine a;
        a.t = FbxVec4d(random.Uniform(-100, 100), random.Uniform(-100, 100), random.Uniform(-100, 100));
        a.r = FbxVec4d(random.Uniform(-180, 180), random.Uniform(-180, 180), random.Uniform(-180, 180));
        a.s = FbxVec4d(random.Scaling(), random.Scaling(), random.Scaling());
        a.order = i % 6;
        affines.push_back(a);
    }
    // Gimbal lock (middle angle +-90) in every order, and a quarter turn.
    for (int order = 0; order < 6; ++order) {
        affines.push_back({FbxVec4d(1, 2, 3), FbxVec4d(30, order % 2 ? -90 : 90, -45), FbxVec4d(1, 1, 1), order});
        affines.push_back({FbxVec4d(0, 0, 0), FbxVec4d(0, 0, 180), FbxVec4d(2, 2, 2), order});
    }

    std::vector<FbxMatrix4x4> generals;
    for (int i = 0; i < 40; ++i) {
        FbxMatrix4x4 g;
        for (int e = 0; e < 16; ++e) g.SetElement(e / 4, e % 4, random.Uniform(-2, 2) + (e % 5 == 0 ? 4.0 : 0.0));
        generals.push_back(g);
    }

    struct MathPeerSlerp {
        FbxQuat a, b;
        double t;
    };
    std::vector<MathPeerSlerp> slerps;
    for (int i = 0; i < 60; ++i) {
        FbxQuat a(random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-1, 1));
        FbxQuat b(random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-1, 1));
        a.Normalize();
        b.Normalize();
        slerps.push_back({a, b, i % 10 == 0 ? 0.0 : (i % 10 == 1 ? 1.0 : random.Uniform(0, 1))});
    }
    // Opposite quaternions take their own path through a perpendicular one (FbxQuatTest covers it).
    slerps.push_back({FbxQuat(0, 0, 0, 1), FbxQuat(0, 0, 1e-9, 1), 0.3}); // nearly equal

    TessTest::TempFolder folder;
    {
        std::ofstream out(folder.Disk("cases.txt"));
        out.precision(17);
        for (const MathPeerAffine& a : affines) {
            out << "A " << a.t.x << ' ' << a.t.y << ' ' << a.t.z << ' ' << a.r.x << ' ' << a.r.y << ' ' << a.r.z << ' '
                << a.s.x << ' ' << a.s.y << ' ' << a.s.z << ' ' << a.order << '\n';
        }
        for (const FbxMatrix4x4& g : generals) {
            out << 'G';
            for (int e = 0; e < 16; ++e) out << ' ' << g.GetDataConst()[e];
            out << '\n';
        }
        for (const MathPeerSlerp& c : slerps) {
            out << "S " << c.a.x << ' ' << c.a.y << ' ' << c.a.z << ' ' << c.a.w << ' ' << c.b.x << ' ' << c.b.y << ' '
                << c.b.z << ' ' << c.b.w << ' ' << c.t << '\n';
        }
    }
    std::istringstream lines(TessTest::ShellOutput("/usr/bin/python3 " + TessTest::SourceDir()
                                                   + "/tests/tools/fbx_matrix.py " + folder.Disk("cases.txt")));
    std::string line;

    FbxAffineMatrix previous;
    for (const MathPeerAffine& a : affines) {
        ASSERT_TRUE(std::getline(lines, line)) << "the numpy peer did not answer";
        const std::vector<double> n = MathPeerNumbers(line);
        ASSERT_EQ(n.size(), 52u) << line;
        SCOPED_TRACE(::testing::Message()
                     << "order " << a.order << ", angles " << a.r.x << " " << a.r.y << " " << a.r.z);
        FbxAffineMatrix rotation;
        rotation.SetRotationOrdered(a.r, a.order);
        FbxAffineMatrix m;
        m.AssignTRSParts(a.t, rotation, a.s);
        EXPECT_TRUE(MathPeerSame(m.GetDataConst(), &n[0], 16, 1e-12));
        EXPECT_TRUE(MathPeerSame(m.Inverse().GetDataConst(), &n[16], 16, 1e-10));
        EXPECT_TRUE(MathPeerSame(FbxMatrix4x4(m).Inverse().GetDataConst(), &n[16], 16, 1e-10));
        EXPECT_TRUE(MathPeerSameRotation(rotation.GetQuaternion(), &n[32], 1e-12));
        EXPECT_TRUE(MathPeerSame(previous.Multiply(m).GetDataConst(), &n[36], 16, 1e-12));
        EXPECT_TRUE(MathPeerSame(FbxMatrix4x4(previous).Multiply(FbxMatrix4x4(m)).GetDataConst(), &n[36], 16, 1e-12));
        // The angles read back in the same order rebuild numpy's rotation
        // (angles themselves are not unique at gimbal lock).
        FbxAffineMatrix rebuilt;
        rebuilt.SetRotationOrdered(rotation.GetRotationOrdered(a.order), a.order);
        rebuilt.AssignTRSParts(a.t, rebuilt, a.s);
        EXPECT_TRUE(MathPeerSame(rebuilt.GetDataConst(), &n[0], 16, 1e-9));
        previous = m;
    }
    for (const FbxMatrix4x4& g : generals) {
        ASSERT_TRUE(std::getline(lines, line));
        const std::vector<double> n = MathPeerNumbers(line);
        ASSERT_EQ(n.size(), 16u) << line;
        EXPECT_TRUE(MathPeerSame(g.Inverse().GetDataConst(), n.data(), 16, 1e-10));
    }
    for (const MathPeerSlerp& c : slerps) {
        ASSERT_TRUE(std::getline(lines, line));
        const std::vector<double> n = MathPeerNumbers(line);
        ASSERT_EQ(n.size(), 4u) << line;
        const FbxQuat q = c.a.Slerp(c.b, c.t);
        const double got[4] = {q.x, q.y, q.z, q.w};
        EXPECT_TRUE(MathPeerSame(got, n.data(), 4, 1e-12)) << "t " << c.t;
    }
    EXPECT_FALSE(std::getline(lines, line));
}
