// Tests of one generation: roulette selection, distinct parents, breeding on one or several
// threads with their generators, the rotation behind the elite and the re-ranking.
#include "population/step.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "support/alloc_failure.hpp"
#include "support/checks.hpp"
#include "support/population_helpers.hpp"
#include "support/support.hpp"
#include "support/thread_limit.hpp"

using namespace zelka;

namespace {

// One such score makes the score sum NaN and with it the drawn threshold, which no running total
// can exceed.
constexpr float nan_score = std::numeric_limits<float>::quiet_NaN();
using values_t = std::vector<int32_t>;

// Ranked members with hand-set scores.
struct scored_array {
  // The alignments point at this graph, so it is declared before the slots and destroyed after
  // them.
  std::unique_ptr<graph> G = zt::path_graph(2);
  std::vector<alignment_slot> slots;
  explicit scored_array(const std::vector<float>& scores) {
    for (float s : scores) {
      auto a = alignment_calloc(*G, *G);
      a->score = s;
      a->computed = 1;
      slots.push_back(std::move(a));
    }
  }
  int32_t size() const { return static_cast<int32_t>(slots.size()); }
  // Adds in slot order and in single precision. Another order could round differently and move a
  // draw across a boundary between two members.
  float sum() const {
    float s = 0.0f;
    for (const auto& a : slots) s = s + a->score;
    return s;
  }
};

// A draw source that hands out varied values and counts them.
class counting_random final : public random_source {
 public:
  int32_t draw() override {
    ++taken;
    // Dropping the lowest of the engine's 32 bits leaves 0 to 2^31 - 1, which fits a non-negative
    // int32_t.
    return static_cast<int32_t>(engine() >> 1);
  }
  std::mt19937 engine{1};
  int taken = 0;
};

// The name becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores.
struct roulette_case {
  const char* name;
  std::vector<float> scores;
  int32_t draw;
  int32_t expected;
};

class Roulette : public testing::TestWithParam<roulette_case> {};

// Each member weighs score + 1, and the draw is scaled to x between 0 and the total weight. If no
// running total exceeds x, the last position is taken. Both forms of the selection must agree and
// use a single draw.
TEST_P(Roulette, SelectsTheFirstPositionWhoseRunningTotalExceedsTheDrawnFraction) {
  const roulette_case& rc = GetParam();
  scored_array arr(rc.scores);
  zt::scripted_random rng({rc.draw});
  EXPECT_EQ(roulette(arr.slots.data(), arr.size(), arr.sum(), rng), rc.expected);
  EXPECT_EQ(rng.taken(), 1u);
  // The table gives the same position for the same draw.
  std::vector<float> totals(rc.scores.size());
  // The running totals go into a buffer supplied by the caller with one entry per member. It is
  // declared before the table and outlives it.
  const roulette_table table = roulette_table_fill(arr.slots.data(), arr.size(), totals.data());
  // Compared by bits, since a difference in the last place could shift x over a boundary, and
  // since the NaN sums among the cases would not compare equal to themselves.
  EXPECT_TRUE(zt::same_bits(table.score_sum, arr.sum()));
  zt::scripted_random again({rc.draw});
  EXPECT_EQ(roulette(table, again), rc.expected);
  EXPECT_EQ(again.taken(), 1u);
}

// Just below 2^29 single-precision values are 32 apart, so 2^29 - 64 is kept exactly and x stays
// under 1. For scores 1 and 0 the weights are 2 and 1: the draw is 7/8 of 2^31, x = 2.625 passes
// the total 2 but not 3, and position 1 is chosen.
INSTANTIATE_TEST_SUITE_P(
    Draws, Roulette,
    testing::Values(
        // Four members of weight 1: X = 4, x = 4u.
        roulette_case{"smallest_draw", {0, 0, 0, 0}, 0, 0},
        // u = 1/4 gives x = 1, and the running total must exceed it strictly.
        roulette_case{"exactly_on_a_boundary", {0, 0, 0, 0}, 1 << 29, 1},
        // 2^29 - 1 rounds to 2^29 in single precision, so it lands on the boundary as well.
        roulette_case{"rounded_onto_a_boundary", {0, 0, 0, 0}, (1 << 29) - 1, 1},
        roulette_case{"just_below_a_boundary", {0, 0, 0, 0}, (1 << 29) - 64, 0},
        // The largest draw converts to 2^31: x = X, which no running total exceeds.
        roulette_case{"largest_draw_falls_back_to_the_last", {0, 0, 0, 0}, zt::largest_draw, 3},
        roulette_case{"largest_draw_with_scores", {0.5f, 0.25f, 0.75f}, zt::largest_draw, 2},
        // Weights are score + 1: a member scored 0 can be selected.
        roulette_case{"weight_of_a_zero_score", {1.0f, 0.0f}, (1 << 30) + (1 << 29) + (1 << 28), 1},
        // A score that is not a number makes every running total not a number.
        roulette_case{"not_a_number_falls_back", {nan_score, 0.5f, 0.5f}, 0, 2},
        roulette_case{"not_a_number_later_falls_back", {0.5f, 0.5f, nan_score}, 0, 2}),
    [](const testing::TestParamInfo<roulette_case>& info) { return std::string(info.param.name); });

// The first 0 selects position 0 as first parent. The next two select it again and are rejected;
// the largest draw falls back to the last position, 2, which differs. That makes four draws.
TEST(SelectParents, RedrawsTheSecondParentUntilItLandsOnAnotherPosition) {
  scored_array arr({0, 0, 0});
  zt::scripted_random rng({0, 0, 0, zt::largest_draw});
  const parent_pair p = select_parents(arr.slots.data(), 3, arr.sum(), rng);
  EXPECT_EQ(p.first, 0);
  EXPECT_EQ(p.second, 2);
  EXPECT_EQ(rng.taken(), 4u);
}

// No second position exists, so redrawing could not end. The script holds a single value, and the
// NaN score checks that this case is settled without a further draw as well.
TEST(SelectParents, TakesPositionZeroTwiceWithOneDrawInAPopulationOfOne) {
  for (float score : {0.5f, nan_score}) {
    scored_array arr({score});
    zt::scripted_random rng({12345});
    const parent_pair p = select_parents(arr.slots.data(), 1, arr.sum(), rng);
    EXPECT_EQ(p.first, 0);
    EXPECT_EQ(p.second, 0);
    EXPECT_EQ(rng.taken(), 1u);
  }
}

// With an infinite total, x is infinity or, for a draw of 0, NaN; no running total exceeds either.
// Example for the last step: P = 4 and r = 5 give (3 + 1 + 5 mod 3) mod 4 = 6 mod 4 = 2. Two huge
// finite scores belong here too, because their sum overflows to infinity.
TEST(SelectParents, PicksAnotherPositionByOneDrawWhenEverySelectionFallsBack) {
  struct fallback_case {
    std::vector<float> scores;
    int32_t extra_draw;
    int32_t second;
  };
  // P + S not a number or +infinity: the first parent is P - 1 and no redraw could differ; the
  // second is (P - 1 + 1 + r mod (P - 1)) mod P.
  const fallback_case cases[] = {
      {{nan_score, 0.3f, 0.1f}, 0, 0},
      {{nan_score, 0.3f, 0.1f}, 1, 1},
      {{nan_score, nan_score, nan_score, nan_score}, 5, 2},
      {{INFINITY, 0.5f}, 7, 0},
      {{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()}, 0, 0},
  };
  for (const fallback_case& fc : cases) {
    scored_array arr(fc.scores);
    const int32_t P = arr.size();
    // The first value goes to the first parent, whose outcome is fixed anyway. The second is the r
    // of the formula, so no draw is spent on a selection bound to repeat.
    zt::scripted_random rng({0, fc.extra_draw});
    const parent_pair p = select_parents(arr.slots.data(), P, arr.sum(), rng);
    EXPECT_EQ(p.first, P - 1);
    EXPECT_EQ(p.second, fc.second);
    EXPECT_EQ(rng.taken(), 2u);
  }
}

// The total weight is 1 and the running totals are 0 and 1. No x is below 0, so position 0 cannot
// win, and x = 1 falls back to position 1. Because the total is finite, the shortcut for NaN and
// infinity does not apply and the limit has to end the redrawing.
TEST(SelectParents, StopsRedrawingAfterTheLimitWhenOnlyOnePositionCanBeSelected) {
  // Weights 0 and 1 with a finite total: every selection is position 1.
  scored_array arr({-1.0f, 0.0f});
  counting_random rng;
  const parent_pair p = select_parents(arr.slots.data(), 2, arr.sum(), rng);
  EXPECT_EQ(p.first, 1);
  EXPECT_EQ(p.second, 0);
  // One draw for the first parent, the full limit of vain redraws, and one for the final pick,
  // which with P = 2 can only be position 0.
  EXPECT_EQ(rng.taken, 1 + parent_redraw_limit + 1);
}

// One member weighs 1001 and the others at most 2 each, so the same position comes up again and
// again. Distinct parents must result whether a redraw succeeds or the limit is reached.
TEST(SelectParents, AlwaysGivesTwoDistinctPositionsEvenWhenOneMemberCarriesAlmostAllTheWeight) {
  std::mt19937 gen(3);
  for (int round = 0; round < 200; ++round) {
    const int32_t P = std::uniform_int_distribution<int32_t>(2, 12)(gen);
    std::vector<float> scores;
    for (int32_t i = 0; i < P; ++i) scores.push_back(std::uniform_real_distribution<float>(0.0f, 1.0f)(gen));
    scores[static_cast<std::size_t>(round) % static_cast<std::size_t>(P)] = 1000.0f;
    scored_array arr(scores);
    worker_random rng(static_cast<uint32_t>(round));
    for (int k = 0; k < 50; ++k) {
      const parent_pair p = select_parents(arr.slots.data(), P, arr.sum(), rng);
      ASSERT_NE(p.first, p.second);
      ASSERT_GE(std::min(p.first, p.second), 0);
      ASSERT_LT(std::max(p.first, p.second), P);
    }
  }
}

// The table is a faster route to the same selection, so it must agree pair by pair with the plain
// one. A weight such as -3.5 + 1 = -2.5 makes the running totals fall, where a search that
// presumes rising totals could stop at another position.
TEST(SelectParents, ByTheTableGivesThePairsAndTakesTheDrawsOfThePlainSelection) {
  // Scores as the measures give them, and the awkward ones: negative weights (a table that is not
  // ordered), NaN, infinities, ties and huge values.
  const float awkward[] = {nan_score, INFINITY, -INFINITY, -1.0f, -3.5f, 0.0f, 1e30f, 0.5f};
  std::mt19937 gen(11);
  for (int round = 0; round < 300; ++round) {
    const int32_t P = std::uniform_int_distribution<int32_t>(1, 40)(gen);
    std::vector<float> scores;
    for (int32_t i = 0; i < P; ++i) {
      // Every third round mixes in awkward scores, about one in eight; the other rounds stay with
      // ordinary scores between 0 and 1.
      const bool odd = round % 3 == 0 && gen() % 8 == 0;
      scores.push_back(odd ? awkward[gen() % 8] : static_cast<float>(gen() % 1000) / 999.0f);
    }
    if (round % 4 == 1) std::sort(scores.begin(), scores.end(), std::greater<>());  // ranked
    scored_array arr(scores);
    std::vector<float> totals(static_cast<std::size_t>(P));
    const roulette_table table = roulette_table_fill(arr.slots.data(), P, totals.data());
    counting_random plain_rng;
    counting_random table_rng;
    // Equal seeds give both sources the same stream. The pairs are drawn one after another without
    // reseeding, so a single extra draw on one side would throw off those that follow.
    plain_rng.engine.seed(static_cast<uint32_t>(round));
    table_rng.engine.seed(static_cast<uint32_t>(round));
    for (int k = 0; k < 30; ++k) {
      const parent_pair plain = select_parents(arr.slots.data(), P, arr.sum(), plain_rng);
      const parent_pair by_table = select_parents(table, table_rng);
      ASSERT_EQ(by_table.first, plain.first) << "round " << round;
      ASSERT_EQ(by_table.second, plain.second) << "round " << round;
      // Checked after each pair: equal positions alone could hide a difference in the number of
      // draws.
      ASSERT_EQ(table_rng.taken, plain_rng.taken) << "round " << round;
    }
  }
}

// A population of random members of a 7-vertex G into an 10-vertex H, scored with S3.
struct step_setup {
  std::unique_ptr<graph> G =
      zt::make_graph(7, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 0}, {0, 3}, {2, 5}});
  std::unique_ptr<graph> H = zt::make_graph(10, {{0, 1},
                                                 {1, 2},
                                                 {2, 3},
                                                 {3, 4},
                                                 {4, 5},
                                                 {5, 6},
                                                 {6, 7},
                                                 {7, 8},
                                                 {8, 9},
                                                 {9, 0},
                                                 {0, 5},
                                                 {2, 7},
                                                 {1, 6},
                                                 {3, 8},
                                                 {4, 9}});
  // The measure is set explicitly, since a default carrier would not select S3.
  carrier c{edge_measure::s3, 0, 1.0f, {}};

  // Same seed, same ranked population.
  std::unique_ptr<population> make(int32_t P, int32_t E, int32_t T, unsigned seed) const {
    auto pop = population_malloc(P, E, *G, *H, T);
    std::srand(seed);
    for (int32_t i = 0; i < P; ++i) alignment_randomize(*pop->alignments[i]);
    population_sort(*pop, c);
    return pop;
  }
};

// Adds from the best rank down in single precision, so the rounding matches that of the running
// totals over the same positions.
float score_sum(const population& pop) {
  float s = 0.0f;
  for (int32_t i = 0; i < pop.size; ++i) s = s + pop.alignments[i]->score;
  return s;
}

// Covers lo up to but not including hi. Addresses follow a member through the step, which moves
// slots rather than copying permutations.
std::vector<const alignment*> pointers(const population& pop, int32_t lo, int32_t hi) {
  std::vector<const alignment*> out;
  for (int32_t i = lo; i < hi; ++i) out.push_back(pop.alignments[i].get());
  return out;
}

// Breeds the children of `twin` by hand: child c in slot P + c from rng_of(c).
template <typename RngOf>
std::vector<values_t> bred_by_hand(population& twin, RngOf rng_of) {
  // Summed once before breeding. The children go into slots from P upwards, so the parents and
  // their weights stay the same throughout.
  const float S = score_sum(twin);
  auto space = tensor_aux_space_malloc(twin.alignments[0]->perm->degree);
  std::vector<values_t> children;
  for (int32_t child = 0; child < twin.children; ++child) {
    random_source& rng = rng_of(child);
    const parent_pair p = select_parents(twin.alignments.data(), twin.size, S, rng);
    alignment& slot = *twin.alignments[twin.size + child];
    // The plain crossover, the reference of the step's.
    tensor(*slot.perm, *twin.alignments[p.first]->perm, *twin.alignments[p.second]->perm, *space, rng);
    children.push_back(slot.perm->values);
  }
  return children;
}

// Degree 10 is that of H in step_setup. A NaN score would fail the order check, so populations
// with such scores need their own checks.
void expect_ranked(const population& pop) {
  for (int32_t i = 0; i < pop.size; ++i) {
    ASSERT_EQ(pop.alignments[i]->computed, 1) << i;
    EXPECT_TRUE(zt::is_permutation_of_degree(*pop.alignments[i]->perm, 10));
    if (i > 0) {
      EXPECT_GE(pop.alignments[i - 1]->score, pop.alignments[i]->score);
    }
  }
}

TEST(PopulationStep, BreedsFromTheProcessWideGeneratorInTheDocumentedOrderOnOneThread) {
  step_setup s;
  // The pairs include an empty elite and a population of twelve, long enough for the re-ranking to
  // draw pivots. Those draws come after the breeding and leave the children unchanged.
  for (auto [P, E] : {std::pair{6, 2}, std::pair{12, 5}, std::pair{4, 0}}) {
    auto pop = s.make(P, E, 1, 21);
    auto twin = s.make(P, E, 1, 21);
    // Taken before the step, while the children's slots are still the spare ones. Afterwards they
    // stand among the ranked positions in an order that depends on their scores.
    const auto children = pointers(*pop, P, 2 * P - E);
    std::srand(400);
    process_random rng;
    // The reference in the return type is needed: a deduced type would be a copy, and the helper
    // needs the one shared generator. Seeding is repeated before the step so that both sides start
    // from the same state.
    const auto expected = bred_by_hand(*twin, [&](int32_t) -> random_source& { return rng; });
    std::srand(400);
    population_step_roulette(*pop, s.c, 1, 1700000000u);
    for (int32_t child = 0; child < P - E; ++child)
      EXPECT_EQ(children[child]->perm->values, expected[child]) << "P " << P << " child " << child;
    expect_ranked(*pop);
  }
}

// Generation 5 gives worker k the seed (seconds + 5) ^ k. In the wrapping case the sum is 3, so
// the three workers start from 3, 2 and 1.
TEST(PopulationStep, SeedsEachBreedingWorkerFromTheRunSecondsTheGenerationAndItsNumber) {
  step_setup s;
  const int32_t P = 9, E = 2, T = 3;
  // 0xfffffffe + 5 wraps to 3 in 32-bit unsigned arithmetic.
  for (uint32_t seconds : {1700000000u, 0xfffffffeu}) {
    auto pop = s.make(P, E, T, 8);
    auto twin = s.make(P, E, T, 8);
    const auto children = pointers(*pop, P, 2 * P - E);
    std::vector<worker_random> workers;
    for (int32_t k = 0; k < T; ++k) workers.emplace_back((seconds + 5u) ^ static_cast<uint32_t>(k));
    // Child c is the (c / T)-th child of worker c mod T.
    const auto expected = bred_by_hand(*twin, [&](int32_t c) -> random_source& { return workers[c % T]; });
    population_step_roulette(*pop, s.c, 5, seconds);
    for (int32_t child = 0; child < P - E; ++child)
      EXPECT_EQ(children[child]->perm->values, expected[child]) << seconds << " child " << child;
    expect_ranked(*pop);
  }
}

// Two sources of chance have to be fixed: the process-wide generator, which picks the ranking's
// pivots for 30 members, and the workers' seeds, derived from 42 and the generation. Over five
// generations a small difference would spread.
TEST(PopulationStep, IsReproducibleWithFixedSeedsOnSeveralThreads) {
  step_setup s;
  std::vector<values_t> first_run;
  for (int run = 0; run < 2; ++run) {
    auto pop = s.make(30, 10, 4, 3);
    std::srand(17);
    for (int32_t generation = 1; generation <= 5; ++generation)
      population_step_roulette(*pop, s.c, generation, 42u);
    expect_ranked(*pop);
    std::vector<values_t> ranked;
    for (int32_t i = 0; i < pop->size; ++i) ranked.push_back(pop->alignments[i]->perm->values);
    if (run == 0) {
      first_run = ranked;
    } else {
      EXPECT_EQ(ranked, first_run);
    }
  }
}

// For P = 8 and E = 3, slots 0 to 2 hold the elite, 3 to 7 the members to replace and 8 to 12 the
// children. After the step, 0 to 7 hold elite and children ranked together, and 8 to 12 the
// replaced ones, whose storage the next generation overwrites.
TEST(PopulationStep, KeepsTheEliteMovesTheChildrenInAndTheReplacedMembersToTheSpareSlots) {
  step_setup s;
  struct shape {
    int32_t P, E, T;
  };
  for (const shape sh : {shape{8, 3, 1}, shape{8, 3, 3}, shape{5, 0, 1}, shape{5, 0, 2}, shape{5, 3, 6}}) {
    auto pop = s.make(sh.P, sh.E, sh.T, 5);
    const auto elite = pointers(*pop, 0, sh.E);
    std::vector<values_t> elite_perms;
    for (const alignment* a : elite) elite_perms.push_back(a->perm->values);
    const auto replaced = pointers(*pop, sh.E, sh.P);
    const auto children = pointers(*pop, sh.P, 2 * sh.P - sh.E);
    population_step_roulette(*pop, s.c, 1, 7u);
    // The members displaced from E .. P-1 sit in the spare slots, in their order.
    EXPECT_EQ(pointers(*pop, sh.P, 2 * sh.P - sh.E), replaced);
    // The ranked positions hold the elite and the children, whatever their new order.
    std::set<const alignment*> expected(elite.begin(), elite.end());
    expected.insert(children.begin(), children.end());
    const auto ranked = pointers(*pop, 0, sh.P);
    EXPECT_EQ(std::set<const alignment*>(ranked.begin(), ranked.end()), expected);
    // Followed by address, since a better child may push an elite member down. Its place can
    // change; its mapping cannot.
    for (std::size_t i = 0; i < elite.size(); ++i) EXPECT_EQ(elite[i]->perm->values, elite_perms[i]);
    expect_ranked(*pop);
  }
}

// E = P leaves no spare slot to breed into. Six members are also too few for the ranking to draw a
// pivot, so a count of 0 covers the whole step.
TEST(PopulationStep, BreedsNothingAndDrawsNothingWhenTheEliteIsTheWholePopulation) {
  step_setup s;
  for (int32_t T : {1, 3}) {
    auto pop = s.make(6, 6, T, 2);
    ASSERT_EQ(pop->alignments.size(), 6u);
    const auto before = pointers(*pop, 0, 6);
    std::vector<values_t> perms;
    for (const alignment* a : before) perms.push_back(a->perm->values);
    std::srand(31);
    population_step_roulette(*pop, s.c, 1, 1700000000u);
    EXPECT_EQ(zt::draws_since(31, std::rand()), 0);
    // Only ranked again: members of equal score may trade places, nothing else changes.
    const auto after = pointers(*pop, 0, 6);
    EXPECT_EQ(std::set<const alignment*>(after.begin(), after.end()),
              std::set<const alignment*>(before.begin(), before.end()));
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i]->perm->values, perms[i]);
    expect_ranked(*pop);
  }
}

// Both parents are position 0, and crossing a permutation with itself gives it back. The address
// check shows that the child really took the ranked slot, which the equal mapping alone could not
// prove.
TEST(PopulationStep, BreedsTheOnlyChildOfAPopulationOfOneFromItsOnlyMember) {
  step_setup s;
  for (int32_t T : {1, 2}) {
    auto pop = s.make(1, 0, T, 6);
    const values_t parent = pop->alignments[0]->perm->values;
    const alignment* child = pop->alignments[1].get();
    population_step_roulette(*pop, s.c, 1, 1700000000u);
    EXPECT_EQ(pop->alignments[0].get(), child);
    EXPECT_EQ(child->perm->values, parent);
    EXPECT_EQ(child->computed, 1);
  }
}

// The total weight is NaN, so each selection falls back to the last position and the second parent
// comes from the extra draw. NaN does not satisfy >=, so flags and permutations are checked here
// without an order.
TEST(PopulationStep, EndsWhenEveryScoreIsNotANumber) {
  // A source network without edges makes every EC score 0/0.
  auto G = zt::make_graph(4, {});
  auto H = zt::cycle_graph(6);
  const carrier ec{edge_measure::ec, 0, 1.0f, {}};
  for (int32_t T : {1, 3}) {
    auto pop = population_malloc(5, 1, *G, *H, T);
    for (int32_t i = 0; i < 5; ++i) alignment_randomize(*pop->alignments[i]);
    population_sort(*pop, ec);
    ASSERT_TRUE(std::isnan(pop->alignments[0]->score));
    for (int32_t generation = 1; generation <= 3; ++generation)
      population_step_roulette(*pop, ec, generation, 1700000000u);
    for (int32_t i = 0; i < 5; ++i) {
      EXPECT_EQ(pop->alignments[i]->computed, 1);
      EXPECT_TRUE(zt::is_permutation_of_degree(*pop->alignments[i]->perm, 6));
    }
  }
}

// Repeated steps must run on the scratch space made with the population. Twelve members make the
// ranking use its partitioning too.
TEST(PopulationStep, AllocatesNothingOnceItsWorkersRun) {
  step_setup s;
  // T = 1, threads with balanced crossovers, and threads that climb (each worker its own share).
  struct shape {
    int32_t T, climb;
  };
  for (const shape sh : {shape{1, 0}, shape{3, 0}, shape{3, 4}, shape{1, 4}}) {
    auto pop = s.make(12, 4, sh.T, 9);
    population_local_search_enable(*pop, s.c, sh.climb);
    population_step_roulette(*pop, s.c, 1, 5u);  // starts the pool's threads
    // Read only after a first step, so that the one-time cost of starting the threads is not
    // counted.
    const long before = zt::alloc::allocations;
    for (int32_t generation = 2; generation <= 4; ++generation)
      population_step_roulette(*pop, s.c, generation, 5u);
    EXPECT_EQ(zt::alloc::allocations, before) << "T " << sh.T << " climb " << sh.climb;
  }
}

// Children 0, 1 and 2 live in slots 5, 6 and 7. Worker k begins at child k, so workers 3 to 5 have
// nothing to do and the spare slots keep the identity they were created with.
TEST(SliceAlignmentTensor, BreedsOnlyItsOwnChildrenAndNothingAtOrAboveTheNumberOfChildren) {
  step_setup s;
  auto pop = s.make(5, 2, 6, 4);  // three children, six workers
  const values_t identity{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  auto spare_perms = [&] {
    std::vector<values_t> out;
    for (int32_t q = 5; q < 8; ++q) out.push_back(pop->alignments[q]->perm->values);
    return out;
  };
  for (int32_t k : {3, 4, 5}) slice_alignment_tensor({pop.get(), score_sum(*pop), k, 1});
  EXPECT_EQ(spare_perms(), (std::vector<values_t>{identity, identity, identity}));
  // Sets the flags beforehand so that a cleared one shows which slot was bred into.
  for (int32_t q = 5; q < 8; ++q) pop->alignments[q]->computed = 1;
  slice_alignment_tensor({pop.get(), score_sum(*pop), 1, 1});
  EXPECT_EQ(pop->alignments[5]->computed, 1);
  // Breeding clears the flag because the old score no longer fits the mapping; the ranking that
  // follows then scores the child. The new mapping is not checked, as it depends on the draws.
  EXPECT_EQ(pop->alignments[6]->computed, 0);
  EXPECT_EQ(pop->alignments[7]->computed, 1);
  EXPECT_EQ(pop->alignments[5]->perm->values, identity);
  EXPECT_EQ(pop->alignments[7]->perm->values, identity);
}

TEST(PopulationStepDeathTest, ReportsABreedingWorkerThatCannotStartAfterJoiningTheStartedOnes) {
  if (!zt::address_limit_usable) GTEST_SKIP() << "address-space limits do not mix with sanitizers";
  // A freshly started process carries no threads from earlier tests, whose cached stacks could let
  // worker 1 start despite the limit.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  step_setup s;
  EXPECT_EXIT(
      {
        // Ranked by hand: a ranking on three threads would leave stacks cached for reuse.
        auto pop = population_malloc(6, 2, *s.G, *s.H, 3);
        for (int32_t i = 0; i < 6; ++i) {
          alignment_randomize(*pop->alignments[i]);
          // Equal scores count as ranked in any order, so the step gets valid weights without a
          // sort.
          pop->alignments[i]->score = 0.5f;
          pop->alignments[i]->computed = 1;
        }
        if (!zt::allow_only_thread_stacks(1)) std::_Exit(3);
        const int status = zt::exit_status_of([&] { population_step_roulette(*pop, s.c, 1, 1700000000u); });
        std::fflush(nullptr);
        std::_Exit(status);
      },
      testing::ExitedWithCode(1), "Error creating thread 1\\. Too many threads\\?");
}

}  // namespace
