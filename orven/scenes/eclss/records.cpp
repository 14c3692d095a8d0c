#include "records.h"

#include <array>
#include <utility>

namespace orven::scenes::eclss {
namespace {

using Builder = ModelMesh (*)();

ModelMesh Unbuilt() { return {false, {}}; }

// Builders in call position order.
constexpr Builder kBuilders[] = {
    TorusRingMesh,  // 1
    Unbuilt,  // 2
    [] { return BoxMesh(3); },  // 3
    [] { return BoxMesh(4); },
    Unbuilt,  // 5
    Unbuilt,
    [] { return BoxMesh(7); },
    Unbuilt,
    [] { return BoxMesh(9); },
    Unbuilt,  // 10
    Unbuilt,
    [] { return BoxMesh(12); },
    Unbuilt,
    [] { return BoxMesh(14); },
    Unbuilt,  // 15
    Unbuilt,
    Unbuilt,
    [] { return BoxMesh(18); },
    Unbuilt,
    Unbuilt,  // 20
    [] { return BoxMesh(21); },
    [] { return BoxMesh(22); },
    [] { return BoxMesh(23); },
    Unbuilt,
    Unbuilt,  // 25
    Unbuilt,
    [] { return BoxMesh(27); },
    [] { return BoxMesh(28); },
    [] { return BoxMesh(29); },
    [] { return BoxMesh(30); },  // 30
    Unbuilt,
    Unbuilt,
    Unbuilt,
    [] { return BoxMesh(34); },
    Unbuilt,  // 35
    Unbuilt,
    [] { return BoxMesh(37); },
    Unbuilt,
    Unbuilt,
    EllipticRingMesh,  // 40
    BlockMesh,
    [] { return BoxMesh(42); },
    Unbuilt,
};
static_assert(std::size(kBuilders) == 43);

template <int N>
const ModelMesh& Built() {
    static const ModelMesh mesh = kBuilders[N - 1]();
    return mesh;
}

template <std::size_t... I>
constexpr std::array<const ModelMesh& (*)(), sizeof...(I)> Table(std::index_sequence<I...>) {
    return {&Built<int(I) + 1>...};
}

}  // namespace

const ModelMesh& Record(int n) {
    static constexpr auto table = Table(std::make_index_sequence<std::size(kBuilders)>{});
    return table[n - 1]();
}

}  // namespace orven::scenes::eclss
