// One generation: roulette selection, crossover into the spare slots, rotation, re-ranking.
#pragma once

#include <cstdint>

#include "permutation/random.hpp"
#include "population/population.hpp"

// Fitness-proportional selection over positions 0 .. P-1 with weights score + 1 and score sum S.
int32_t roulette(const alignment_slot* alignments, int32_t size, float score_sum, random_source& rng);

// Runs generation number `generation` (1-based; seeds the breeding workers).
void population_step_roulette(population& pop, const carrier& c, int32_t generation);
