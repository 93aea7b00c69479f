// Tests of the population store: creation, the ranking order, the ranking sort and its pieces, and
// the scoring of unscored members on one or several worker threads.
#include "population/population.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "support/population_helpers.hpp"
#include "support/support.hpp"
#include "support/thread_limit.hpp"

using namespace zelka;

namespace {

// Comparisons with NaN are false both ways, so a member with this score ranks neither above nor
// below another.
constexpr float nan_score = std::numeric_limits<float>::quiet_NaN();

// Alignments with hand-set scores, all marked as scored, and the raw slot array over them.
struct scored_array {
  // Serves as both the domain and the range of the alignments, which point at it. Declared before
  // the slots, it is destroyed after them.
  std::unique_ptr<graph> G = zt::path_graph(2);
  std::vector<alignment_slot> slots;
  // The scores bear no relation to the mappings. Setting computed to 1 declares them valid, so the
  // ranking can be tested on values such as NaN and infinity without any scoring taking place.
  explicit scored_array(const std::vector<float>& scores) {
    for (float s : scores) {
      auto a = alignment_calloc(*G, *G);
      a->score = s;
      a->computed = 1;
      slots.push_back(std::move(a));
    }
  }
  // Returns addresses rather than scores, which lets a test tell two members of equal score apart
  // and see whether they changed places.
  std::vector<const alignment*> order() const {
    std::vector<const alignment*> out;
    for (const auto& s : slots) out.push_back(s.get());
    return out;
  }
  std::vector<float> scores() const {
    std::vector<float> out;
    for (const auto& s : slots) out.push_back(s->score);
    return out;
  }
  int32_t size() const { return static_cast<int32_t>(slots.size()); }
};

// Looks for a strict rise between neighbours. Empty and one-element lists pass, and so does a NaN
// next to any value, so this check says little about a ranking that contains NaN.
bool non_increasing(const std::vector<float>& scores) {
  for (std::size_t i = 1; i < scores.size(); ++i)
    if (scores[i - 1] < scores[i]) return false;
  return true;
}

const carrier ec_carrier{};

// The shapes cover E = 0, E = P and more workers than members. {5, 2, 3} needs 5 ranked slots and
// 3 for children, so 8 = 2 * 5 - 2; {4, 4, 2} breeds nothing and gets 4; {3, 0, 8} gets 6 slots
// but still 8 scratch pairs.
TEST(PopulationMalloc, MakesTwoPMinusEFreshSlotsAndOneScratchPairPerWorker) {
  struct shape {
    int32_t P, E, T;
  };
  auto G = zt::path_graph(3);
  auto H = zt::cycle_graph(5);
  for (const shape s : {shape{1, 0, 1}, shape{1, 1, 1}, shape{5, 2, 3}, shape{4, 4, 2}, shape{3, 0, 8}}) {
    auto pop = population_malloc(s.P, s.E, *G, *H, s.T);
    EXPECT_EQ(pop->size, s.P);
    EXPECT_EQ(pop->elite, s.E);
    EXPECT_EQ(pop->children, s.P - s.E);
    EXPECT_EQ(pop->threads, s.T);
    ASSERT_EQ(pop->alignments.size(), static_cast<std::size_t>(2 * s.P - s.E));
    std::set<const alignment*> distinct;
    for (const auto& a : pop->alignments) {
      ASSERT_NE(a, nullptr);
      distinct.insert(a.get());
      EXPECT_EQ(a->domain, G.get());
      EXPECT_EQ(a->range, H.get());
      // A permutation has the degree of the range: the identity covers all 5 vertices of H
      // although G has only 3, and the entries after the first 3 belong to no vertex of G.
      EXPECT_EQ(a->perm->values, (std::vector<int32_t>{0, 1, 2, 3, 4}));
      EXPECT_EQ(a->computed, 0);
      // A score of -1 goes with computed = 0 in a fresh slot. It is the flag that tells
      // population_sort whether a member still needs scoring.
      EXPECT_EQ(a->score, -1.0f);
    }
    EXPECT_EQ(distinct.size(), pop->alignments.size());
    ASSERT_EQ(pop->tensor_spaces.size(), static_cast<std::size_t>(s.T));
    ASSERT_EQ(pop->compute_spaces.size(), static_cast<std::size_t>(s.T));
    for (int32_t k = 0; k < s.T; ++k) {
      ASSERT_NE(pop->tensor_spaces[k], nullptr);
      // Both kinds of scratch space are sized by H, the larger graph, because crossover and
      // scoring work on whole permutations or on marks over the vertices of H.
      EXPECT_EQ(pop->tensor_spaces[k]->quotient->degree, 5);
      ASSERT_NE(pop->compute_spaces[k], nullptr);
      EXPECT_EQ(pop->compute_spaces[k]->image_marks.size(), 5u);
    }
    population_delete(std::move(pop));
  }
}

// A child's crossover writes all of it through the caches while the members' permutations fit a
// node's last-level cache, else only the images of G's vertices (the scoring reads them at once).
TEST(PopulationMalloc, WritesChildrenMostlyPastTheCachesOnlyWhenThePopulationOutgrowsThem) {
  auto G = zt::path_graph(3);
  auto H = zt::cycle_graph(1000);  // 4,000 bytes per member
  // Integer division gives the largest member count whose permutations stay within the limit, so
  // this count and the next one sit on the two sides of the switch.
  const int64_t fitting = population_streamed_bytes / 4000;  // members that still fit
  struct shape {
    int64_t slots;
    int32_t cached;
  };
  // INT32_MAX sets no bound on the entries written through the caches. One member past the limit,
  // the bound drops to 3, the number of vertices of G.
  for (const shape s : {shape{10, INT32_MAX}, shape{fitting, INT32_MAX}, shape{fitting + 1, 3}}) {
    const auto P = static_cast<int32_t>(s.slots);  // E = P: 2P - E = P members
    auto pop = population_malloc(P, P, *G, *H, 1);
    EXPECT_EQ(pop->cached_entries, s.cached) << s.slots << " members";
    population_delete(std::move(pop));
  }
}

// The constructor of the slots refuses the graphs, not population_malloc itself: the expected
// message names alignment_malloc and arrives in the captured out rather than err.
TEST(PopulationMalloc, EndsTheProcessWhenTheSourceIsLargerThanTheTarget) {
  auto G = zt::path_graph(4);
  auto H = zt::path_graph(3);
  const zt::captured c = zt::capture([&] { population_malloc(2, 1, *G, *H, 1); });
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.out, "alignment_malloc: Size of domain is larger than size of range\n");
}

// A negative result puts the first argument in front. There is no tolerance, as 1e-7 against 0
// shows. Since NaN equals everything, equality is not transitive: 1 equals NaN and NaN equals 0,
// yet 1 ranks before 0. A sort that needs a strict weak ordering, such as std::sort, must not be
// given this comparison.
TEST(AlignmentCompare, RanksTheHigherScoreFirstAndTreatsNotANumberAsEqual) {
  struct compare_case {
    float a, b;
    int32_t expected;
  };
  const compare_case cases[] = {
      {1.0f, 0.0f, -1},        {0.0f, 1.0f, 1},      {0.5f, 0.5f, 0},           {-1.0f, -1.0f, 0},
      {nan_score, 1.0f, 0},    {1.0f, nan_score, 0}, {nan_score, nan_score, 0}, {INFINITY, 1.0f, -1},
      {INFINITY, INFINITY, 0}, {1e-7f, 0.0f, -1},
  };
  for (const compare_case& cc : cases) {
    scored_array arr({cc.a, cc.b});
    EXPECT_EQ(alignment_compare(*arr.slots[0], *arr.slots[1], ec_carrier), cc.expected)
        << cc.a << " vs " << cc.b;
  }
}

// The sort is not stable, and the tests fix exactly how: two members stay put only when the
// comparison returns -1. Equal scores are therefore exchanged, and so is a pair with a NaN on
// either side.
TEST(RankingSort, ExchangesARangeOfTwoUnlessTheFirstIsStrictlyBetter) {
  struct pair_case {
    float first, second;
    bool exchanged;
  };
  const pair_case cases[] = {{1.0f, 0.0f, false},
                             {0.0f, 1.0f, true},
                             {0.5f, 0.5f, true},
                             {nan_score, 1.0f, true},
                             {1.0f, nan_score, true}};
  for (const pair_case& pc : cases) {
    scored_array arr({pc.first, pc.second});
    const auto before = arr.order();
    std::srand(5);
    sub_quick_locally_insertion(arr.slots.data(), ec_carrier, 0, 2);
    // The next value of the generator reveals how many draws were taken since the seed; 0 means
    // the sort left the generator alone. The count matters because breeding on one thread shares
    // this generator, so an extra draw here would change later children.
    EXPECT_EQ(zt::draws_since(5, std::rand()), 0);
    const auto after = arr.order();
    EXPECT_EQ(after[0], pc.exchanged ? before[1] : before[0]) << pc.first << ", " << pc.second;
  }
}

// Covers the lengths handled by insertion sort. Each new member passes those it ties with, so a,
// b, c become b, a, c and then c, b, a.
TEST(RankingSort, ReversesARangeOfThreeToTenEqualScoresWithoutDrawing) {
  for (int32_t n = 3; n <= 10; ++n) {
    scored_array arr(std::vector<float>(static_cast<std::size_t>(n), 0.25f));
    auto expected = arr.order();
    std::reverse(expected.begin(), expected.end());
    std::srand(11);
    quick_locally_insertion(arr.slots.data(), ec_carrier, n);
    EXPECT_EQ(zt::draws_since(11, std::rand()), 0) << n;
    EXPECT_EQ(arr.order(), expected) << n;
  }
}

// Ties are the slow case, since a partition step settles just its pivot: 11 members take 1 draw,
// 12 take 2, and 200 take 190. The final order depends on the pivots drawn, so only the set of
// members is compared.
TEST(RankingSort, WorksOffElevenOrMoreEqualScoresOneMemberPerPartitionStep) {
  for (int32_t n : {11, 12, 40, 200}) {
    scored_array arr(std::vector<float>(static_cast<std::size_t>(n), 0.5f));
    auto before = arr.order();
    std::srand(3);
    quick_locally_insertion(arr.slots.data(), ec_carrier, n);
    // Each partition finds nothing strictly better and leaves its pivot in front: one draw per
    // member until ten are left for insertion sort.
    EXPECT_EQ(zt::draws_since(3, std::rand()), n - 10) << n;
    auto after = arr.order();
    // Sorting both lists by address turns the comparison into one of sets: a lost or duplicated
    // member would make them differ.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
  }
}

// Four possible scores over at most ten members give many ties, and the lengths 0 and 1 check that
// there is nothing to do and nothing to draw.
TEST(RankingSort, DrawsPivotsOnlyForRangesOfElevenOrMore) {
  std::mt19937 gen(17);
  std::uniform_int_distribution<int> value(0, 3);
  for (int32_t n = 0; n <= 10; ++n) {
    std::vector<float> scores;
    for (int32_t i = 0; i < n; ++i) scores.push_back(static_cast<float>(value(gen)) / 4.0f);
    scored_array arr(scores);
    std::srand(23);
    quick_locally_insertion(arr.slots.data(), ec_carrier, n);
    EXPECT_EQ(zt::draws_since(23, std::rand()), 0) << n;
    EXPECT_TRUE(non_increasing(arr.scores()));
  }
}

// The ranking sort against a plain descending sort of the scores, on many random inputs with
// many ties; the members themselves are only moved, never lost or duplicated.
TEST(RankingSort, OrdersScoresLikeAPlainDescendingSortOnRandomInputs) {
  std::mt19937 gen(2024);
  for (int round = 0; round < 400; ++round) {
    // Lengths from 0 to 120 reach both the plain insertion sort and the partitioning above ten
    // members. A small number of levels produces long runs of equal scores.
    const int32_t n = std::uniform_int_distribution<int32_t>(0, 120)(gen);
    const int levels = std::uniform_int_distribution<int>(1, 30)(gen);
    std::vector<float> scores;
    for (int32_t i = 0; i < n; ++i)
      scores.push_back(static_cast<float>(std::uniform_int_distribution<int>(0, levels)(gen)) / 7.0f);
    scored_array arr(scores);
    auto members = arr.order();
    std::srand(static_cast<unsigned>(round));
    // Alternates between the two entry points, which must agree when the range is the whole array.
    if (round % 2 == 0) {
      quick_locally_insertion(arr.slots.data(), ec_carrier, n);
    } else {
      sub_quick_locally_insertion(arr.slots.data(), ec_carrier, 0, n);
    }
    // The slots were filled from this vector before it is sorted here, so it can now serve as the
    // reference. Equal scores come from the same integer divided by 7 and are identical floats,
    // which makes the exact comparison valid.
    std::sort(scores.begin(), scores.end(), std::greater<>());
    ASSERT_EQ(arr.scores(), scores) << "round " << round;
    auto after = arr.order();
    std::sort(members.begin(), members.end());
    std::sort(after.begin(), after.end());
    ASSERT_EQ(after, members);
  }
}

// The range is half open: positions 1 to 3 are sorted, turning 0.2, 0.3, 0.4 into 0.4, 0.3, 0.2.
// The values 0.1 and 0.5 around them stay although they are out of order for the array as a whole.
TEST(RankingSort, SortsOnlyTheGivenRange) {
  scored_array arr({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
  sub_quick_locally_insertion(arr.slots.data(), ec_carrier, 1, 4);
  EXPECT_EQ(arr.scores(), (std::vector<float>{0.1f, 0.4f, 0.3f, 0.2f, 0.5f, 0.6f}));
}

// With a NaN at every third position no order is defined, so none is asserted. What must hold is
// that the sort returns and keeps its members, below and above the length at which partitioning
// starts.
TEST(RankingSort, EndsAndKeepsEveryMemberWhenSomeScoresAreNotANumber) {
  std::mt19937 gen(8);
  for (int32_t n : {2, 5, 11, 30, 100}) {
    std::vector<float> scores;
    for (int32_t i = 0; i < n; ++i)
      scores.push_back(i % 3 == 0 ? nan_score
                                  : static_cast<float>(std::uniform_int_distribution<int>(0, 9)(gen)));
    scored_array arr(scores);
    auto members = arr.order();
    std::srand(1);
    quick_locally_insertion(arr.slots.data(), ec_carrier, n);
    auto after = arr.order();
    std::sort(members.begin(), members.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, members) << n;
  }
}

// The pivot is the member at the front of the range; partition draws nothing to choose it. It is
// followed by address, because another member may have the same score.
TEST(Partition, LeavesNothingWorseBeforeThePivotAndNothingBetterAfterIt) {
  std::mt19937 gen(99);
  for (int round = 0; round < 300; ++round) {
    const int32_t n = std::uniform_int_distribution<int32_t>(11, 60)(gen);
    const int levels = std::uniform_int_distribution<int>(1, 12)(gen);
    std::vector<float> scores;
    for (int32_t i = 0; i < n; ++i)
      scores.push_back(static_cast<float>(std::uniform_int_distribution<int>(0, levels)(gen)));
    scored_array arr(scores);
    const float pivot = scores[0];
    const alignment* pivot_member = arr.slots[0].get();
    const int32_t d = partition(arr.slots.data(), ec_carrier, 0, n);
    ASSERT_GE(d, 0);
    ASSERT_LT(d, n);
    EXPECT_EQ(arr.slots[d].get(), pivot_member);
    // Members that tie with the pivot may end on either side, hence the non-strict comparisons in
    // both loops.
    for (int32_t i = 0; i < d; ++i) ASSERT_GE(arr.slots[i]->score, pivot) << "round " << round;
    for (int32_t i = d + 1; i < n; ++i) ASSERT_LE(arr.slots[i]->score, pivot) << "round " << round;
  }
}

// Five members share the top score 0.9 and none exceeds it, so the pivot is already in its place.
// The untouched order shows that ties are not moved across it, which is why runs of equal scores
// shrink by one member per step.
TEST(Partition, ReturnsTheFrontWhenNothingIsStrictlyBetterThanThePivot) {
  scored_array arr({0.9f, 0.9f, 0.1f, 0.9f, 0.5f, 0.0f, 0.9f, 0.2f, 0.3f, 0.4f, 0.9f});
  const auto before = arr.order();
  EXPECT_EQ(partition(arr.slots.data(), ec_carrier, 0, 11), 0);
  EXPECT_EQ(arr.order(), before);
}

// The bounds are half open, so 0, 1 is a single member and 1, 1 is empty. The scores start in the
// wrong order, which makes an unwanted exchange visible; the call on 0, 2 then does exchange them.
TEST(InsertionSort, LeavesRangesShorterThanTwoAlone) {
  scored_array arr({0.0f, 1.0f});
  const auto before = arr.order();
  insertion_sort(arr.slots.data(), ec_carrier, 0, 1);
  insertion_sort(arr.slots.data(), ec_carrier, 1, 1);
  EXPECT_EQ(arr.order(), before);
  insertion_sort(arr.slots.data(), ec_carrier, 0, 2);
  EXPECT_EQ(arr.scores(), (std::vector<float>{1.0f, 0.0f}));
}

// A population of random members of G into H, scored with EC.
struct scoring_setup {
  std::unique_ptr<graph> G = zt::make_graph(6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {0, 3}});
  std::unique_ptr<graph> H = zt::make_graph(9, {{0, 1},
                                                {1, 2},
                                                {2, 3},
                                                {3, 4},
                                                {4, 5},
                                                {5, 6},
                                                {6, 7},
                                                {7, 8},
                                                {8, 0},
                                                {0, 4},
                                                {2, 6},
                                                {1, 5},
                                                {3, 7}});
  carrier c{};

  // Randomizing happens on the calling thread right after seeding, so a given seed and P yield the
  // same members for any T. Only the first P slots are randomized; the spare ones keep the
  // identity, and nothing is scored yet.
  std::unique_ptr<population> make(int32_t P, int32_t E, int32_t T, unsigned seed) const {
    auto pop = population_malloc(P, E, *G, *H, T);
    std::srand(seed);
    for (int32_t i = 0; i < P; ++i) alignment_randomize(*pop->alignments[i]);
    return pop;
  }
};

// Copies the mappings, since addresses cannot be compared between two separately built
// populations.
std::vector<std::vector<int32_t>> ranked_perms(const population& pop) {
  std::vector<std::vector<int32_t>> out;
  for (int32_t i = 0; i < pop.size; ++i) out.push_back(pop.alignments[i]->perm->values);
  return out;
}

// Checks a finished ranking independently. A failed ASSERT ends only this helper, not the calling
// test. NaN scores would fail the equality, so it suits graphs whose scores are numbers.
void expect_valid_ranking(const population& pop, const scoring_setup& s) {
  auto space = compute_aux_space_malloc(*s.G, *s.H);
  std::vector<float> scores;
  for (int32_t i = 0; i < pop.size; ++i) {
    const alignment& a = *pop.alignments[i];
    ASSERT_EQ(a.computed, 1) << i;
    // The copy owns its permutation, so scoring it cannot touch the member under test. Its own
    // flag is not taken from the member.
    alignment check = {a.domain, a.range, permutation_calloc(a.perm->degree)};
    check.perm->values = a.perm->values;
    alignment_compute(check, s.c, *space);
    EXPECT_EQ(a.score, check.score) << i;
    EXPECT_EQ(a.conserved_edges, check.conserved_edges) << i;
    scores.push_back(a.score);
  }
  EXPECT_TRUE(non_increasing(scores));
}

// With nothing to rank, the member must still be scored. On three threads, workers 1 and 2 have no
// position to handle.
TEST(PopulationSort, ScoresAndKeepsTheOnlyMemberOfAPopulationOfOne) {
  scoring_setup s;
  for (int32_t T : {1, 3}) {
    auto pop = s.make(1, 0, T, 4);
    const alignment* only = pop->alignments[0].get();
    population_sort(*pop, s.c);
    EXPECT_EQ(pop->alignments[0].get(), only);
    expect_valid_ranking(*pop, s);
  }
}

TEST(PopulationSort, GivesTheSameValidRankingOnOneThreadAndOnSeveral) {
  scoring_setup s;
  for (int32_t P : {7, 25}) {
    std::vector<std::vector<int32_t>> reference;
    // The run with T = 1 must come first because it fills the reference. P + 3 gives more workers
    // than members, and P = 25 is long enough for pivots to be drawn.
    for (int32_t T : {1, 2, 3, 8, P + 3}) {
      auto pop = s.make(P, 2, T, 77);
      std::srand(5);  // the same pivot draws for every T
      population_sort(*pop, s.c);
      expect_valid_ranking(*pop, s);
      if (T == 1) {
        reference = ranked_perms(*pop);
      } else {
        EXPECT_EQ(ranked_perms(*pop), reference) << "P " << P << " T " << T;
      }
      // The spare slots are neither scored nor moved.
      for (int32_t q = P; q < 2 * P - 2; ++q) {
        EXPECT_EQ(pop->alignments[q]->computed, 0);
        EXPECT_EQ(pop->alignments[q]->perm->values, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
      }
    }
  }
}

// population_sort ranks (score, slot) keys: the same order and the same pivot draws as the slot
// sort it stands for, on scored members with many ties, NaN and infinities, and on T threads.
TEST(PopulationSort, RanksLikeTheSlotSortWithTheSamePivotDraws) {
  scoring_setup s;
  const float awkward[] = {nan_score, INFINITY, -INFINITY, 0.0f};
  std::mt19937 gen(41);
  for (int round = 0; round < 60; ++round) {
    const int32_t P = std::uniform_int_distribution<int32_t>(1, 90)(gen);
    const int32_t T = round % 3 == 0 ? 3 : 1;
    auto pop = s.make(P, 0, T, static_cast<unsigned>(round));
    scored_array twin(std::vector<float>(static_cast<std::size_t>(P), 0.0f));
    for (int32_t i = 0; i < P; ++i) {
      const float score = gen() % 6 == 0 ? awkward[gen() % 4] : static_cast<float>(gen() % 9) / 8.0f;
      pop->alignments[i]->score = score;
      // Marks the invented scores as valid; otherwise population_sort would replace them by scores
      // of the random mappings and the arrays would no longer match.
      pop->alignments[i]->computed = 1;
      twin.slots[static_cast<std::size_t>(i)]->score = score;
      twin.slots[static_cast<std::size_t>(i)]->conserved_edges = i;  // the member's position before
    }
    std::srand(static_cast<unsigned>(round));
    sub_quick_locally_insertion(twin.slots.data(), s.c, 0, P);
    // Taken right after the slot sort, this value stands for the generator's state.
    // population_sort must leave the same next value.
    const int after_twin = std::rand();
    std::vector<const alignment*> before;
    for (int32_t i = 0; i < P; ++i) before.push_back(pop->alignments[i].get());
    std::srand(static_cast<unsigned>(round));
    population_sort(*pop, s.c);
    EXPECT_EQ(std::rand(), after_twin) << "round " << round;
    for (int32_t i = 0; i < P; ++i) {
      // If the twin's front slot carries the tag 4, the population's front must now hold the
      // member that stood at position 4 before.
      const int32_t from = twin.slots[static_cast<std::size_t>(i)]->conserved_edges;
      ASSERT_EQ(pop->alignments[i].get(), before[static_cast<std::size_t>(from)]) << "round " << round;
    }
  }
}

// An EC score cannot exceed 1, so 5 carries the marked member from position 4 to the front. Code
// that changes a mapping must clear computed, or the ranking keeps using the old score.
TEST(PopulationSort, NeverScoresAMemberMarkedAsScoredAgain) {
  scoring_setup s;
  for (int32_t T : {1, 4}) {
    auto pop = s.make(6, 3, T, 9);
    // A member whose flag is set keeps its (here impossible) score although its mapping changed.
    alignment* marked = pop->alignments[4].get();
    marked->score = 5.0f;
    marked->computed = 1;
    population_sort(*pop, s.c);
    EXPECT_EQ(pop->alignments[0].get(), marked) << T;
    EXPECT_EQ(marked->score, 5.0f);
    for (int32_t i = 1; i < 6; ++i) EXPECT_EQ(pop->alignments[i]->computed, 1);
  }
}

// Worker k of T takes positions k, k + T, k + 2T and so on below P. Worker 1 of 3 therefore scores
// 1 and 4 out of five members. The function is called directly, without starting a thread.
TEST(SliceAlignmentCompute, ScoresOnlyItsOwnPositionsAndNothingAtOrAboveP) {
  scoring_setup s;
  auto pop = s.make(5, 1, 3, 12);
  slice_alignment_compute({pop.get(), &s.c, 1});
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(pop->alignments[i]->computed, i % 3 == 1 ? 1 : 0) << i;
  // Workers numbered P and above (possible when T > P) find no position.
  auto wide = s.make(2, 0, 5, 12);
  for (int32_t k : {2, 3, 4}) slice_alignment_compute({wide.get(), &s.c, k});
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(wide->alignments[i]->computed, 0) << i;
}

TEST(PopulationSortDeathTest, ReportsAWorkerThatCannotStartAfterJoiningTheStartedOnes) {
  if (!zt::address_limit_usable) GTEST_SKIP() << "address-space limits do not mix with sanitizers";
  // This style runs the death test in a freshly started process, so threads and stacks left by
  // earlier tests do not affect the limit.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  scoring_setup s;
  // Status 3 marks a limit that could not be set, keeping it apart from the expected status 1.
  // std::_Exit flushes no stdio buffers, hence the explicit flush before it.
  EXPECT_EXIT(
      {
        auto pop = s.make(6, 3, 3, 1);
        // Room for the stack of worker 0 only: worker 1 cannot start.
        if (!zt::allow_only_thread_stacks(1)) std::_Exit(3);
        const int status = zt::exit_status_of([&] { population_sort(*pop, s.c); });
        std::fflush(nullptr);
        std::_Exit(status);
      },
      testing::ExitedWithCode(1), "Error creating thread 1\\. Too many threads\\?");
}

}  // namespace
