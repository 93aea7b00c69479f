// The multiple alignment record (per network a permutation of the shared slots) and its plain
// scoring: every pair's counts and measures, coverage, the interactions conserved across several
// networks, and node correctness.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "alignment/truth.hpp"
#include "multi/multi_model.hpp"
#include "search/annealer.hpp"  // search_random

namespace zelka {

// Per network i a permutation of the model's n slots (degree n): entry v < |V(Ni)| is the slot of
// protein v, entries from |V(Ni)| on are the slots network i leaves empty. A slot holds at most one
// protein of each network: it is a cluster of proteins the alignment calls equivalent.
struct multi_alignment {
  std::vector<std::vector<int32_t>> slots;
};

// Every network's protein v in slot v.
multi_alignment multi_alignment_identity(const multi_model& model);

// Every network's permutation shuffled (Fisher-Yates, n - 1 draws of rng each, network by network):
// the same alignment for the same seed on every machine.
multi_alignment multi_alignment_random(const multi_model& model, search_random& rng);

// Whether a is an alignment of the model: one permutation of degree n per network.
bool multi_alignment_valid(const multi_model& model, const multi_alignment& a);

// Per slot, the protein of network i in it, or -1 for an empty place.
std::vector<int32_t> multi_occupants(const multi_model& model, const multi_alignment& a, int32_t i);

// The pair (source, target) as the slots induce it, scored as zelka scores an alignment of the
// source into the target: conserved = source interactions whose two slots hold target proteins
// that interact; induced = target interactions whose two slots hold source proteins; union =
// source_edges + induced - conserved; EC, ICS, S3 the single-precision ratios of conserved to
// source_edges, induced and union; node_score the mean similarity of each source protein and the
// target protein in its slot (summed in single precision in source order; 0 without a table);
// score fitness_from_counts of the pair's settings. A source protein whose slot holds no target
// protein is unaligned: its interactions count in source_edges and are never conserved (as if it
// were mapped onto a target protein without interactions). aligned counts the source proteins that
// are not. node_correctness: the share of source proteins whose slot holds a target protein of the
// same name. truth: against a reference (multi_truth_add).
struct multi_pair_measures {
  int32_t source = 0;
  int32_t target = 0;
  int32_t source_edges = 0;
  int32_t conserved_edges = 0;
  int32_t induced_edges = 0;
  int32_t union_edges = 0;
  int32_t aligned = 0;
  float score = 0.0f;
  float node_score = 0.0f;
  float ec = 0.0f;
  float ics = 0.0f;
  float s3 = 0.0f;
  float node_correctness = 0.0f;
  std::optional<truth_correctness> truth;
};

// The measures of a multiple alignment: score, ec, ics, s3 and node_score the means of the pairs'
// values (summed in double precision in pair order, the mean rounded to single precision);
// used_slots the slots that hold a protein; coverage the slots that hold a protein of every
// network. For every slot pair {s, t}, w(s, t) is the number of networks whose proteins in s and t
// interact: conserved_at_least[m] (m = 0 .. k) counts the slot pairs with w >= m, m >= 1 (entry 0
// equals entry 1). conserved_share weighs each slot pair with an interaction by w and takes the
// share of the networks that could hold it (those with a protein in both slots) that do, counting
// a slot pair that only one network holds as 0: sum over w >= 2 of w * w / a, divided by the sum
// of w. It is 1 when every interaction is held by every network that could hold it.
struct multi_measures {
  int32_t networks = 0;
  int32_t slots = 0;
  int32_t used_slots = 0;
  int32_t coverage = 0;
  float score = 0.0f;
  float ec = 0.0f;
  float ics = 0.0f;
  float s3 = 0.0f;
  float node_score = 0.0f;
  std::vector<int32_t> conserved_at_least;
  float conserved_share = 0.0f;
  std::vector<multi_pair_measures> pairs;  // in the model's pair order
};

// Scores a (valid for the model) straight from the definitions above: the plain reference of the
// fast state's counts. O(k^2 x the slot pairs with an interaction + k x the interactions).
multi_measures multi_measures_of(const multi_model& model, const multi_alignment& a);

// The mean of the pairs' scores as multi_measures_of gives it (double sum in pair order, single result).
float multi_mean(const std::vector<float>& values);

// Node correctness of every pair against a reference multiple alignment of the same networks
// (truth: per network the reference slot of each protein, -1 for a protein it does not place; the
// reference's slots need not be the model's): of the source proteins whose reference slot holds a
// target protein (pairs), those whose slot in a holds that protein (correct).
void multi_truth_add(multi_measures& measures, const multi_model& model, const multi_alignment& a,
                     const std::vector<std::vector<int32_t>>& truth);

}  // namespace zelka
