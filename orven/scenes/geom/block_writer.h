// The blocks of one material run, written walk by walk: a walk appends the
// triangles of the next strip to Pending(), and Strip() closes them as one
// block.
#pragma once

#include <utility>
#include <vector>

#include "../mesh.h"
#include "strip.h"

namespace orven::scenes::geom {

class BlockWriter {
  public:
    std::vector<Tri>& Pending() { return pending_; }

    // The pending triangles as one strip; nothing stays pending.
    void Strip(StripShape shape = {});
    // ... lengthened to n vertices by repeating the vertex two back.
    void Strip(int n, StripShape shape = {});
    // One triangle as a block of its own.
    void Lone(const Tri& t);

    std::vector<MeshPrimitive> Take() { return std::move(blocks_); }

  private:
    std::vector<Tri> pending_;
    std::vector<MeshPrimitive> blocks_;
};

}  // namespace orven::scenes::geom
