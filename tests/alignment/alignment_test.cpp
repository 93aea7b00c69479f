// Tests of the alignment record: construction, refusal, shuffling, breeding and deletion.
#include "alignment/alignment.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

#include "support/alloc_failure.hpp"
#include "support/checks.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

using zt::is_permutation_of_degree;

using values_t = std::vector<int32_t>;

// Gives an empty vector for n = 0, which is what the mapping of an empty target has to equal.
values_t identity_values(int32_t n) {
  values_t v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

// n minus the number of cycles of y*x^-1.
int32_t distance(const values_t& x, const values_t& y) {
  // Builds z = y*x^-1 by sending x[i] to y[i]. With x = {1, 0, 2} and y = {1, 2, 0}, z is {2, 1,
  // 0}: cycles (0 2) and (1), so the distance is 3 - 2 = 1. Both inputs must be permutations of
  // the same length.
  values_t z(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) z[static_cast<std::size_t>(x[i])] = y[i];
  std::vector<bool> seen(z.size(), false);
  int32_t cycles = 0;
  for (std::size_t i = 0; i < z.size(); ++i) {
    if (seen[i]) continue;
    ++cycles;
    // Since z is a permutation, the walk from i comes back to i, which is already marked, so one
    // pass consumes one whole cycle.
    for (auto j = i; !seen[j]; j = static_cast<std::size_t>(z[j])) seen[j] = true;
  }
  return static_cast<int32_t>(z.size()) - cycles;
}

// Returns the value that follows the given number of draws from the seed. A test that seeds alike,
// runs the code and then draws once can compare the two values to learn how many draws the code
// took. This reseeds the shared C generator, so the test must take its own value first.
int rand_after(unsigned seed, int draws) {
  std::srand(seed);
  for (int i = 0; i < draws; ++i) std::rand();
  return std::rand();
}

// Hands out one fixed value and counts the requests, so a crossover can be repeated with the same
// draw and its use of randomness measured.
class counting_random final : public random_source {
 public:
  explicit counting_random(int32_t value) : value_(value) {}
  int32_t draw() override {
    ++draws;
    return value_;
  }
  int draws = 0;

 private:
  int32_t value_;
};

TEST(AlignmentCalloc, StartsUnscoredWithTheIdentityMapping) {
  const struct { int32_t g, h; } sizes[] = {{3, 5}, {4, 4}, {0, 3}, {0, 0}, {1, 1}};
  for (const auto& size : sizes) {
    const auto G = zt::path_graph(size.g);
    const auto H = zt::cycle_graph(size.h);
    auto a = alignment_calloc(*G, *H);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->domain, G.get());
    EXPECT_EQ(a->range, H.get());
    ASSERT_NE(a->perm, nullptr);
    EXPECT_EQ(a->perm->degree, size.h);
    EXPECT_EQ(a->perm->values, identity_values(size.h));
    EXPECT_EQ(a->conserved_edges, -1);
    EXPECT_EQ(a->induced_edges, -1);
    // Compares the bit pattern of -1.0f (sign bit set, exponent 127, zero fraction), so the
    // unscored mark is pinned exactly.
    EXPECT_EQ(std::bit_cast<uint32_t>(a->score), 0xBF800000u);
    EXPECT_EQ(a->computed, 0);
    alignment_delete(std::move(a));
  }
}

TEST(AlignmentCalloc, RefusesASourceNetworkLargerThanTheTarget) {
  const struct { int32_t g, h; } sizes[] = {{4, 3}, {1, 0}, {100, 2}};
  for (const auto& size : sizes) {
    const auto G = zt::path_graph(size.g);
    const auto H = zt::path_graph(size.h);
    std::unique_ptr<alignment> a;
    // Starts at a value the check below rejects, so the test cannot pass if the captured code
    // never reaches the count.
    long allocations = -1;
    const auto out = zt::capture([&] {
      // The counter is read inside the captured code, which keeps allocations made by setting up
      // the capture out of the difference.
      const long before = zt::alloc::allocations;
      a = alignment_calloc(*G, *H);
      allocations = zt::alloc::allocations - before;
    });
    EXPECT_EQ(out.out, "alignment_malloc: Size of domain is larger than size of range\n");
    EXPECT_EQ(out.err, "");
    EXPECT_EQ(out.status, -1);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(allocations, 0) << "nothing is allocated for a refused pair";
  }
}

TEST(AlignmentCalloc, ReportsTheAlignmentMessageWhenMemoryRunsOut) {
  const auto G = zt::path_graph(3);
  const auto H = zt::path_graph(6);
  // Creation and deletion share one lambda, so a record that does get built is released within the
  // same run.
  const auto runs = zt::alloc::fail_each_allocation([&] { alignment_delete(alignment_calloc(*G, *H)); });
  ASSERT_GE(runs.size(), 2u);  // the record and its permutation
  for (const auto& run : runs) {
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.err, "Error allocating alignment. Not enough memory?\n");
    EXPECT_EQ(run.result.out, "");
  }
}

TEST(AlignmentCalloc, EqualSizesGiveABijectionWithNoUnmatchedTail) {
  const auto G = zt::star_graph(6);
  const auto H = zt::complete_graph(6);
  auto a = alignment_calloc(*G, *H);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->perm->degree, G->vertex_count);
  std::srand(4);
  alignment_randomize(*a);
  EXPECT_TRUE(is_permutation_of_degree(*a->perm, 6));
}

// A target of 8 vertices takes 7 draws and one of 300 takes 299, whatever the size of the source
// network. Targets of 0 and 1 vertices take none.
TEST(AlignmentRandomize, ShufflesWithOneDrawPerTargetVertexButOne) {
  const struct { int32_t g, h; } sizes[] = {{3, 8}, {5, 5}, {1, 1}, {0, 1}, {0, 0}, {2, 300}};
  for (const auto& size : sizes) {
    const auto G = zt::path_graph(size.g);
    const auto H = zt::path_graph(size.h);
    auto a = alignment_calloc(*G, *H);
    ASSERT_NE(a, nullptr);
    std::srand(31);
    alignment_randomize(*a);
    // Must be drawn before the comparison, because rand_after reseeds the same generator.
    const int next = std::rand();
    EXPECT_EQ(next, rand_after(31, std::max(size.h - 1, 0))) << size.g << " into " << size.h;
    EXPECT_TRUE(is_permutation_of_degree(*a->perm, size.h));
  }
}

TEST(AlignmentRandomize, LeavesTheCountsScoresAndFlagAlone) {
  const auto G = zt::path_graph(4);
  const auto H = zt::path_graph(9);
  auto a = alignment_calloc(*G, *H);
  // The values differ from those alignment_calloc sets, so a reset would show. The scores are
  // exact in binary, so plain equality is enough.
  a->conserved_edges = 2;
  a->induced_edges = 3;
  a->union_edges = 4;
  a->score = 0.25f;
  a->edge_score = 0.5f;
  a->node_score = 0.75f;
  a->computed = 1;
  std::srand(8);
  alignment_randomize(*a);
  EXPECT_EQ(a->conserved_edges, 2);
  EXPECT_EQ(a->induced_edges, 3);
  EXPECT_EQ(a->union_edges, 4);
  EXPECT_EQ(a->score, 0.25f);
  EXPECT_EQ(a->edge_score, 0.5f);
  EXPECT_EQ(a->node_score, 0.75f);
  EXPECT_EQ(a->computed, 1);
  // Shows that the shuffle really ran; without it the checks above would also pass for a call that
  // does nothing.
  EXPECT_NE(a->perm->values, identity_values(9));
}

// Three alignments of a 5-vertex G into a 40-vertex H, the parents holding random mappings.
struct family {
  // The networks come before the alignments because members are initialised in declaration order
  // and the alignments are built from them. Destruction runs the other way, so the alignments go
  // first.
  std::unique_ptr<graph> G = zt::path_graph(5), H = zt::cycle_graph(40);
  // All three start on the identity mapping; a test shuffles the parents it wants random.
  std::unique_ptr<alignment> child = alignment_calloc(*G, *H), first = alignment_calloc(*G, *H),
                             second = alignment_calloc(*G, *H);
  // Sized by H's 40 vertices, the degree of the three permutations.
  std::unique_ptr<tensor_aux_space> space = tensor_aux_space_malloc(40);
};

TEST(AlignmentTensor, EqualParentsGiveTheParentsMapping) {
  family f;
  std::srand(2);
  alignment_randomize(*f.first);
  *f.second->perm = *f.first->perm;
  counting_random rng(987);
  alignment_tensor(*f.child, *f.first, *f.second, *f.space, rng);
  EXPECT_EQ(f.child->perm->values, f.first->perm->values);
  // The draw is taken even though equal parents leave nothing to choose.
  EXPECT_EQ(rng.draws, 1);
}

TEST(AlignmentTensor, WithTheIdentityAsFirstParentTheChildIsTheHalfPermutation) {
  family f;
  std::srand(3);
  // The first parent is left on the identity, so composing the half permutation with it changes
  // nothing and the child shows the half itself.
  alignment_randomize(*f.second);
  counting_random rng(55);
  alignment_tensor(*f.child, *f.first, *f.second, *f.space, rng);
  // The half of the plain crossover from the same draw.
  auto plain = tensor_aux_space_malloc(40);
  // A second source with the same constant, so both crossovers work from the same draw.
  counting_random again(55);
  // The plain crossover writes into a copy, which leaves the child under test intact for the
  // comparison.
  permutation child(*f.child->perm);
  tensor(child, *f.first->perm, *f.second->perm, *plain, again);
  EXPECT_EQ(f.child->perm->values, plain->half->values);
  EXPECT_NE(f.child->perm->values, identity_values(40));
}

TEST(AlignmentTensor, ChangesOnlyTheChildsMappingAndTakesTheFirstParentFirst) {
  family f;
  std::mt19937 gen(6);
  for (int trial = 0; trial < 20; ++trial) {
    std::shuffle(f.first->perm->values.begin(), f.first->perm->values.end(), gen);
    std::shuffle(f.second->perm->values.begin(), f.second->perm->values.end(), gen);
    // Copies rather than references, so that a change to a parent would be noticed after the
    // crossover.
    const values_t first = f.first->perm->values, second = f.second->perm->values;
    // Marks the child with values unlike a new record's, to show that the crossover neither clears
    // nor recomputes them.
    f.child->computed = 1;
    f.child->score = 0.5f;
    f.child->conserved_edges = 7;
    f.first->computed = 1;
    worker_random rng(static_cast<uint32_t>(trial));
    alignment_tensor(*f.child, *f.first, *f.second, *f.space, rng);
    EXPECT_EQ(f.first->perm->values, first);
    EXPECT_EQ(f.second->perm->values, second);
    EXPECT_EQ(f.first->computed, 1);
    EXPECT_EQ(f.child->computed, 1) << "the caller clears the flag";
    EXPECT_EQ(f.child->score, 0.5f);
    EXPECT_EQ(f.child->conserved_edges, 7);
    EXPECT_EQ(f.child->domain, f.G.get());
    EXPECT_EQ(f.child->range, f.H.get());
    // The child is nearer the first parent when the parents lie an odd distance apart.
    const int32_t d = distance(first, second);
    // Integer division puts the shorter part on the first parent's side: for d = 37 the child lies
    // 18 from the first and 19 from the second. The parts add up to d, so the child sits on a
    // shortest path between the parents.
    EXPECT_EQ(distance(first, f.child->perm->values), d / 2);
    EXPECT_EQ(distance(f.child->perm->values, second), d - d / 2);
  }
}

TEST(AlignmentDelete, LeavesBothNetworksUsableByTheOtherAlignments) {
  const auto G = zt::path_graph(3);
  const auto H = zt::star_graph(5);
  auto a = alignment_calloc(*G, *H);
  auto b = alignment_calloc(*G, *H);
  // The record only points at G and H, which the test owns, so deleting one alignment must leave
  // the other's pointers valid.
  alignment_delete(std::move(a));
  EXPECT_EQ(b->domain->vertex_count, 3);
  EXPECT_EQ(b->range->vertex_count, 5);
  EXPECT_EQ(b->range->edge_count, 4);
  EXPECT_EQ(graph_find_vertex_number(*b->domain, "v2"), 2);
  EXPECT_EQ(graph_find_vertex_number(*b->range, "v4"), 4);
  alignment_delete(std::move(b));
  EXPECT_EQ(G->vertex_count, 3);
  EXPECT_EQ(graph_find_vertex_number(*H, "v0"), 0);
}

}  // namespace
