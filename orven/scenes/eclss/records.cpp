/*
 * Builds each scene mesh when it is first asked for and returns the same object from then on.
 * Record picks the Built instance for a number, and that instance runs its builder. Builders may
 * call Record in turn, as mesh 13 does for 8, but never in a circle back to themselves.
 */
#include "records.h"

#include <array>
#include <utility>

namespace orven::scenes::eclss {
namespace {

using Builder = ModelMesh (*)();

// Builders in call position order.
constexpr Builder kBuilders[] = {
    TorusRingMesh,  // 1
    [] { return CapsuleMesh(2); },
    [] { return BoxMesh(3); },
    [] { return BoxMesh(4); },
    [] { return BarMesh(5); },
    [] { return BarMesh(6); },
    [] { return BoxMesh(7); },
    [] { return ConeMesh(8); },
    [] { return BoxMesh(9); },
    [] { return BarMesh(10); },
    [] { return BarMesh(11); },
    [] { return BoxMesh(12); },
    [] { return ConeMesh(13); },
    [] { return BoxMesh(14); },
    SlabMesh,  // 15
    [] { return PipeMesh(16); },
    [] { return PipeMesh(17); },
    [] { return BoxMesh(18); },
    [] { return PipeMesh(19); },
    [] { return CapsuleMesh(20); },
    [] { return BoxMesh(21); },
    [] { return BoxMesh(22); },
    [] { return BoxMesh(23); },
    [] { return PipeMesh(24); },
    [] { return PipeMesh(25); },
    [] { return PipeMesh(26); },
    [] { return BoxMesh(27); },
    [] { return BoxMesh(28); },
    [] { return BoxMesh(29); },
    [] { return BoxMesh(30); },
    [] { return TubeSectionMesh(31); },
    [] { return TubeSectionMesh(32); },
    [] { return TubeSectionMesh(33); },
    [] { return BoxMesh(34); },
    [] { return TubeSectionMesh(35); },
    [] { return TubeSectionMesh(36); },
    [] { return BoxMesh(37); },
    [] { return TubeSectionMesh(38); },
    [] { return TubeSectionMesh(39); },
    EllipticRingMesh,  // 40
    BlockMesh,  // 41
    [] { return BoxMesh(42); },
    [] { return TubeSectionMesh(43); },
};
static_assert(std::size(kBuilders) == 43);

template <int N>
const ModelMesh& Built() {
    // A local static runs its builder once, even when threads arrive together.
    static const ModelMesh mesh = kBuilders[N - 1]();
    return mesh;
}

template <std::size_t... I>
constexpr std::array<const ModelMesh& (*)(), sizeof...(I)> Table(std::index_sequence<I...>) {
    // Indices start at 0 and mesh numbers at 1: index 0 gives Built<1>, which calls kBuilders[0].
    return {&Built<int(I) + 1>...};
}

}  // namespace

// n must be 1 to 43, as nothing checks it; 0 would read before the table.
const ModelMesh& Record(int n) {
    static constexpr auto table = Table(std::make_index_sequence<std::size(kBuilders)>{});
    return table[n - 1]();
}

}  // namespace orven::scenes::eclss
