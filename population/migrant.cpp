// Taking an alignment from elsewhere into a ranked population.
#include "population/migrant.hpp"

#include <utility>

#include "alignment/compute.hpp"

namespace zelka {

// Overwrites the last-ranked member, rescores it and exchanges slots upward until it meets its
// rank, which relies on the others being sorted already.
int32_t population_take_in(population& pop, const carrier& c, const std::vector<int32_t>& values) {
  int32_t k = pop.size - 1;
  alignment& worst = *pop.alignments[static_cast<std::size_t>(k)];
  worst.perm->values = values;
  worst.computed = 0;
  alignment_compute(worst, c, *pop.compute_spaces[0]);
  // With 9, 7, 5 ranked, a newcomer scoring 8 replaces 5, passes 7 and stops at k = 1.
  for (; k > 0 && alignment_compare(*pop.alignments[static_cast<std::size_t>(k)],
                                    *pop.alignments[static_cast<std::size_t>(k - 1)], c) < 0;
       --k)
    std::swap(pop.alignments[static_cast<std::size_t>(k)], pop.alignments[static_cast<std::size_t>(k - 1)]);
  return k;
}

}  // namespace zelka
