// Alignment record construction, shuffling and breeding.
#include "alignment/alignment.hpp"

#include <cstdio>
#include <new>

#include "common/error.hpp"

namespace zelka {

// Creates, shuffles and breeds alignment records, leaving the work on the mapping itself to the
// permutation functions. A G larger than H is handled in two ways: the check reports an error and
// quits, while alignment_calloc prints a message and returns null, which its caller has to test
// for. Shuffling and breeding leave the scores alone, so a record needs scoring again afterwards.
void alignment_networks_check(const graph& G, const graph& H) {
  if (G.vertex_count > H.vertex_count) {
    zk_error("The number of nodes in Network 1 need to be less or equal to to the nodes in Network 2");
    zk_quit(1);
  }
}

std::unique_ptr<alignment> alignment_calloc(const graph& G, const graph& H) {
  if (G.vertex_count > H.vertex_count) {
    std::printf("alignment_malloc: Size of domain is larger than size of range\n");
    return nullptr;
  }
  std::unique_ptr<alignment> a;
  try {
    a = std::make_unique<alignment>();
  } catch (const std::bad_alloc&) {
    zk_error("Error allocating alignment. Not enough memory?");
    zk_quit(1);
  }
  // Only the addresses are kept, so both graphs must outlive the record and stay where they are.
  a->domain = &G;
  a->range = &H;
  a->perm = permutation_calloc(H.vertex_count);
  return a;
}

void alignment_delete(std::unique_ptr<alignment> a) { a.reset(); }

void alignment_randomize(alignment& a) { permutation_randomize(*a.perm); }

void alignment_tensor(alignment& child, const alignment& first, const alignment& second,
                      tensor_aux_space& space, random_source& rng) {
  tensor_in_place(*child.perm, *first.perm, *second.perm, space, rng);
}

void alignment_tensor(alignment& child, const alignment& first, const alignment& second,
                      tensor_aux_space& space, random_source& rng, int32_t cached) {
  tensor_in_place(*child.perm, *first.perm, *second.perm, space, rng, cached);
}

}  // namespace zelka
