/*
 * Builds finished blocks in call order; Lone leaves pending triangles alone, so its block precedes
 * a strip not yet closed.
 */
#include "block_writer.h"

#include "pack.h"

namespace orven::scenes::geom {

void BlockWriter::Strip(StripShape shape) {
    blocks_.push_back(geom::Strip(pending_, shape));
    pending_.clear();
}

void BlockWriter::Strip(int n, StripShape shape) {
    blocks_.push_back(StripOf(pending_, n, shape));
    pending_.clear();
}

void BlockWriter::Lone(const Tri& t) { blocks_.push_back(geom::Lone(t)); }

}  // namespace orven::scenes::geom
