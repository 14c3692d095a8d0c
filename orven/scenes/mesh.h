// Mesh records of the 3D scenes: a mesh is a fixed sequence of material runs,
// each a material followed by triangle or triangle-strip blocks.
#pragma once

#include <GL/gl.h>

#include <vector>

namespace orven::scenes {

struct MeshVertex {
    float normal[3];
    float tex[2];  // unused in an untextured mesh
    float pos[3];
};

struct MeshPrimitive {
    GLenum mode;  // GL_TRIANGLES or GL_TRIANGLE_STRIP
    std::vector<MeshVertex> vertices;
};

// The seven floats of one SetMaterial call, in its argument order.
struct MeshMaterial {
    float shininess;
    float r, g, b;
    float sr, sg, sb;
};

struct MaterialRun {
    MeshMaterial material;
    std::vector<MeshPrimitive> blocks;
};

struct ModelMesh {
    bool textured;
    std::vector<MaterialRun> runs;
};

// Sends a mesh to OpenGL: the first material, NoOp, then every block;
// each further run begins with its own material.
void DrawMesh(const ModelMesh& mesh);

using MeshEntry = void (*)();

// The ordered list of the meshes of one scene.
struct SceneModelAsset {
    const MeshEntry* meshes;
    int count;
};

}  // namespace orven::scenes
