/*
 * Builds the capsule as a solid of shared points and faces, then reads it back as triangle strips.
 * The Capsule constructor must add all faces before a normal is asked for, since each point's
 * normal depends on the faces round it. At and Pole then pair a shared point with the texture
 * coordinate of the column being drawn.
 */
#include "capsule_body.h"

#include <array>
#include <vector>

#include "faceted.h"
#include "vertex.h"

namespace orven::scenes::geom {
namespace {

constexpr int kMeridians = 16;
// Rings 5 to 11 are absent because the wall is straight between rings 4 and 12; the numbers still
// serve as texture rows out of 16.
constexpr std::array<int, 8> kRings = {1, 2, 3, 4, 12, 13, 14, 15};

class Capsule {
  public:
    explicit Capsule(const Affine& place) : place_(place) {
        top_ = solid_.AddPoint({0, 0, 2});
        for (int k : kRings) {
            const bool top = k <= 4;
            const double polar = Radians(22.5 * (top ? k : 16 - k));
            // Rings 4 and 12 both get a polar angle of 90 degrees, so they land at z = 1 and z =
            // -1, where the caps meet the wall.
            const double z = 1 + std::cos(polar);
            for (int m = 0; m < kMeridians; ++m) {
                const double a = Radians(22.5 * m);
                ring_[Index(k, m)] = solid_.AddPoint(
                    {std::sin(polar) * std::cos(a), std::sin(polar) * std::sin(a), top ? z : -z});
            }
        }
        bottom_ = solid_.AddPoint({0, 0, -2});
        const Vec3 centre{0, 0, 0};
        for (int m = 0; m < kMeridians; ++m) {
            solid_.AddFace({top_, Ring(1, m), Ring(1, m + 1)}, centre);
            for (size_t r = 0; r + 1 < kRings.size(); ++r) {
                const int k = kRings[r], next = kRings[r + 1];
                solid_.AddFace({Ring(k, m), Ring(next, m), Ring(next, m + 1), Ring(k, m + 1)},
                               centre);
            }
            solid_.AddFace({Ring(15, m), bottom_, Ring(15, m + 1)}, centre);
        }
    }

    // Ring k on meridian m (-1 ... 15) with the meridian's own u.
    MeshVertex At(int k, int m) const { return Make(Ring(k, m), m / 16.0, 1 - k / 16.0); }
    MeshVertex Pole(bool top, int column) const {
        return Make(top ? top_ : bottom_, (column + 0.5) / 16, top ? 1 : 0);
    }

  private:
    // Closes the gap in the ring numbers: 1 ... 4 map to slots 0 ... 3 and 12 ... 15 to slots 4
    // ... 7, so (12, 3) is entry 67.
    static int Index(int k, int m) { return (k <= 4 ? k - 1 : k - 8) * kMeridians + m; }
    int Ring(int k, int m) const { return ring_[Index(k, (m + kMeridians) % kMeridians)]; }
    MeshVertex Make(int point, double u, double v) const {
        return MakeVertex(place_.Normal(solid_.PointNormal(point)), u, v,
                          place_.Point(solid_.Point(point)));
    }

    Affine place_;
    FacetedSolid solid_;
    int top_ = 0, bottom_ = 0;
    std::array<int, kRings.size() * kMeridians> ring_{};
};

}  // namespace

ModelMesh CapsuleBody(const Affine& placement, const MeshMaterial& material) {
    const Capsule body(placement);
    std::vector<MeshPrimitive> blocks;
    auto strip = [&](std::vector<MeshVertex> v) {
        blocks.push_back({GL_TRIANGLE_STRIP, std::move(v)});
    };
    for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -1})
        strip({body.At(1, c), body.At(1, c + 1), body.At(1, c), body.Pole(true, c)});
    for (int c = -1; c <= 14; ++c) {
        std::vector<MeshVertex> v = {body.At(1, c + 1), body.At(1, c), body.At(1, c + 1)};
        for (int k : {2, 3, 4, 12, 13, 14, 15})
            v.insert(v.end(), {body.At(k, c), body.At(k, c + 1)});
        // Repeating (15, c) adds another empty triangle, so the one at the pole keeps the outward
        // winding.
        v.insert(v.end(), {body.At(15, c), body.Pole(false, c)});
        strip(std::move(v));
    }
    return {true, {{material, std::move(blocks)}}};
}

}  // namespace orven::scenes::geom
