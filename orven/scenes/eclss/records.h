// The life-support scene's mesh records, built at first use, and the
// builders of its modules.
#pragma once

#include "../mesh.h"

namespace orven::scenes::eclss {

// The record of the mesh drawn at call position n (1 ... 43).
const ModelMesh& Record(int n);

// Materials every part of the scene shares: shininess 15, specular 0.1.
constexpr MeshMaterial Plain(float r, float g, float b) { return {15, r, g, b, 0.1f, 0.1f, 0.1f}; }
constexpr MeshMaterial kWhite = Plain(0.9f, 0.9f, 0.9f);
constexpr MeshMaterial kBoreRed = Plain(0.9f, 0.06f, 0.102353f);

// Builders by call position, one per module.
ModelMesh BoxMesh(int n);
ModelMesh BlockMesh();
ModelMesh TorusRingMesh();
ModelMesh EllipticRingMesh();
ModelMesh PipeMesh(int n);
ModelMesh TubeSectionMesh(int n);
ModelMesh CapsuleMesh(int n);
ModelMesh ConeMesh(int n);
ModelMesh SlabMesh();
ModelMesh BarMesh(int n);

}  // namespace orven::scenes::eclss
