// Taking an alignment from elsewhere into a ranked population (the migrant of the island search).
#pragma once

#include <cstdint>
#include <vector>

#include "population/population.hpp"

namespace zelka {

// Replaces the worst ranked member (position P - 1) by the alignment whose permutation of H's
// vertex numbers is values (|V(H)| entries, a permutation), scores it with scoring scratch record 0
// and moves it up past every member it ranks before, so that positions 0 .. P-1 stay ranked; among
// equal scores it stays behind the members already there. Draws no random number. Returns the
// position it took.
int32_t population_take_in(population& pop, const carrier& c, const std::vector<int32_t>& values);

}  // namespace zelka
