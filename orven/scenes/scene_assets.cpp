/*
 * Lists the mesh functions of the engine, tank and life support scenes in constant arrays and
 * hands each array out as a pointer with a count. An entry's position is its place in the drawing
 * order, since the scene code calls the entries from first to last. The counts are taken from the
 * arrays, so adding or removing an entry needs no second edit here. Arrays and assets have static
 * storage, so a caller may keep the returned reference, and the pointer inside it, for as long as
 * the program runs.
 */
#include "scene_assets.h"

#include <iterator>

namespace orven::scenes {
namespace {

// Drawing order of the scene.
constexpr MeshEntry kEngine[] = {
    EngineMesh01, EngineMesh02, EngineMesh03, EngineMesh04, EngineMesh05, EngineMesh06,
    EngineMesh07, EngineMesh08, EngineMesh09, EngineMesh10, EngineMesh11, EngineMesh12,
    EngineMesh13, EngineMesh14, EngineMesh15, EngineMesh16, EngineMesh17, EngineMesh18,
    EngineMesh19, EngineMesh20, EngineMesh21, EngineMesh22, EngineMesh23, EngineMesh24,
    EngineMesh25, EngineMesh26, EngineMesh27, EngineMesh28, EngineMesh29, EngineMesh30,
    EngineMesh31, EngineMesh32, EngineMesh33, EngineMesh34, EngineMesh35, EngineMesh36,
    EngineMesh37, EngineMesh38, EngineMesh39, EngineMesh40, EngineMesh41, EngineMesh42,
    EngineMesh43, EngineMesh44, EngineMesh45, EngineMesh46, EngineMesh47, EngineMesh48,
    EngineMesh49, EngineMesh50, EngineMesh51, EngineMesh52, EngineMesh53, EngineMesh54,
    EngineMesh55, EngineMesh56, EngineMesh57, EngineMesh58, EngineMesh59, EngineMesh60,
    EngineMesh61, EngineMesh62, EngineMesh63, EngineMesh64, EngineMesh65, EngineMesh66,
    EngineMesh67, EngineMesh68, EngineMesh69, EngineMesh70, EngineMesh71, EngineMesh72,
    EngineMesh73, EngineMesh74, EngineMesh75, EngineMesh76, EngineMesh77, EngineMesh78,
    EngineMesh79, EngineMesh80, EngineMesh81, EngineMesh82,
};

// Drawing order of the scene.
constexpr MeshEntry kTank[] = {
    TankMesh01, TankMesh02, TankMesh03, TankMesh04, TankMesh05, TankMesh06, TankMesh07, TankMesh08,
    TankMesh09, TankMesh10, TankMesh11, TankMesh12, TankMesh13, TankMesh14, TankMesh15, TankMesh16,
    TankMesh17, TankMesh18, TankMesh19, TankMesh20, TankMesh21, TankMesh22, TankMesh23, TankMesh24,
    TankMesh25, TankMesh26, TankMesh27, TankMesh28, TankMesh29, TankMesh30, TankMesh31, TankMesh32,
    TankMesh33, TankMesh34, TankMesh35, TankMesh36, TankMesh37, TankMesh38, TankMesh39, TankMesh40,
};

// Drawing order of the scene.
constexpr MeshEntry kLifeSupport[] = {
    LifeSupportMesh01, LifeSupportMesh02, LifeSupportMesh03, LifeSupportMesh04, LifeSupportMesh05,
    LifeSupportMesh06, LifeSupportMesh07, LifeSupportMesh08, LifeSupportMesh09, LifeSupportMesh10,
    LifeSupportMesh11, LifeSupportMesh12, LifeSupportMesh13, LifeSupportMesh14, LifeSupportMesh15,
    LifeSupportMesh16, LifeSupportMesh17, LifeSupportMesh18, LifeSupportMesh19, LifeSupportMesh20,
    LifeSupportMesh21, LifeSupportMesh22, LifeSupportMesh23, LifeSupportMesh24, LifeSupportMesh25,
    LifeSupportMesh26, LifeSupportMesh27, LifeSupportMesh28, LifeSupportMesh29, LifeSupportMesh30,
    LifeSupportMesh31, LifeSupportMesh32, LifeSupportMesh33, LifeSupportMesh34, LifeSupportMesh35,
    LifeSupportMesh36, LifeSupportMesh37, LifeSupportMesh38, LifeSupportMesh39, LifeSupportMesh40,
    LifeSupportMesh41, LifeSupportMesh42, LifeSupportMesh43,
};

}  // namespace

// Returns the same object at every call. It refers to the array rather than copying it.
const SceneModelAsset& EngineSceneAsset() {
    // std::size works because kEngine is still an array here, giving 82; the pointer stored in the
    // asset no longer carries a length. The cast matches the int that the drawing loop counts
    // with.
    static const SceneModelAsset asset{kEngine, static_cast<int>(std::size(kEngine))};
    return asset;
}

const SceneModelAsset& TankSceneAsset() {
    // The array and the count must name the same list, here 40 entries, or the loop would stop
    // early or run past the end.
    static const SceneModelAsset asset{kTank, static_cast<int>(std::size(kTank))};
    return asset;
}

const SceneModelAsset& LifeSupportSceneAsset() {
    // Counts 43 entries, the same way as for the engine.
    static const SceneModelAsset asset{kLifeSupport, static_cast<int>(std::size(kLifeSupport))};
    return asset;
}

}  // namespace orven::scenes
