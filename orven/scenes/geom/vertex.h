// Vertex records as the meshes store them: every value a float written with
// at most six significant digits.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "../mesh.h"
#include "vec.h"

namespace orven::scenes::geom {

// The float nearest to v written to six significant digits (never -0).
float Round6(double v);

std::array<float, 3> Round6(Vec3 v);

MeshVertex MakeVertex(Vec3 normal, double s, double t, Vec3 pos);
MeshVertex MakeVertex(Vec3 normal, Vec3 pos);  // untextured
// At a position already rounded and stored (see PositionPool).
MeshVertex MakeVertexAt(Vec3 normal, double s, double t, const std::array<float, 3>& pos);

// Same normal, texture coordinate and position.
bool SameRecord(const MeshVertex& a, const MeshVertex& b);
bool SamePosition(const MeshVertex& a, const MeshVertex& b);

// Positions computed once per key and handed out as the same stored floats,
// so that every corner at one place is bit-identical wherever it is used.
class PositionPool {
  public:
    template <class Make>
    const std::array<float, 3>& At(std::uint64_t key, Make make) {
        auto it = stored_.find(key);
        if (it == stored_.end()) it = stored_.emplace(key, Round6(make())).first;
        return it->second;
    }

  private:
    std::unordered_map<std::uint64_t, std::array<float, 3>> stored_;
};

inline std::uint64_t GridKey(int a, int b, int c = 0) {
    return (std::uint64_t(std::uint32_t(a)) << 40) ^ (std::uint64_t(std::uint32_t(b)) << 20) ^
           std::uint64_t(std::uint32_t(c));
}

}  // namespace orven::scenes::geom
