// Tests of the cycle representation, the halving of cycles and the cycle crossover.
#include "permutation/cycle.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "support/alloc_failure.hpp"
#include "support/checks.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

using zt::is_permutation_of_degree;

using values_t = std::vector<int32_t>;

// Sets the degree from the number of values, which the functions under test compare before they
// work. It does not check that v is a permutation; that is up to the caller.
permutation make(const values_t& v) {
  permutation p;
  p.values = v;
  p.degree = static_cast<int32_t>(v.size());
  return p;
}

// Accepts any values, so tests can also use it to start from stale contents that a decomposition
// must overwrite.
cycle_representation make_cycles(const values_t& v) {
  cycle_representation c;
  c.values = v;
  c.degree = static_cast<int32_t>(v.size());
  return c;
}

values_t identity_values(int32_t n) {
  values_t v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

values_t random_values(int32_t n, std::mt19937& rng) {
  values_t v = identity_values(n);
  std::shuffle(v.begin(), v.end(), rng);
  return v;
}

// The cycles of p, each starting at its smallest element, in increasing order of those elements.
std::vector<values_t> cycles_of(const values_t& p) {
  std::vector<values_t> cycles;
  std::vector<bool> seen(p.size(), false);
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (seen[i]) continue;
    values_t cycle;
    // Follows x to p[x] until it meets an element already seen. As p is a permutation, that is the
    // start of the same cycle. For {1, 0, 2} the walk from 0 gives (0 1), 1 is then skipped, and 2
    // forms a cycle alone.
    for (auto x = static_cast<int32_t>(i); !seen[static_cast<std::size_t>(x)];
         x = p[static_cast<std::size_t>(x)]) {
      seen[static_cast<std::size_t>(x)] = true;
      cycle.push_back(x);
    }
    cycles.push_back(cycle);
  }
  return cycles;
}

// The representation built another way: cycles sorted by their smallest elements, largest first.
values_t layout_of(const values_t& p) {
  auto cycles = cycles_of(p);
  // Comparing the first elements is enough, since cycles_of starts each cycle at its smallest. For
  // {1, 0, 2} the cycles (0 1) and (2) are laid out as 2, 0, 1.
  std::sort(cycles.begin(), cycles.end(), [](const values_t& a, const values_t& b) { return a[0] > b[0]; });
  values_t out;
  for (const auto& c : cycles) out.insert(out.end(), c.begin(), c.end());
  return out;
}

// d(x, y): n minus the number of cycles of y*x^-1, the fewest exchanges that turn x into y.
int32_t distance(const values_t& x, const values_t& y) {
  values_t z(x.size());
  // Builds the quotient that sends x[i] to y[i]. With x = {0, 1, 2} and y = {1, 0, 2} it is {1, 0,
  // 2}, which has 2 cycles, so the distance is 3 - 2 = 1.
  for (std::size_t i = 0; i < x.size(); ++i) z[static_cast<std::size_t>(x[i])] = y[i];
  return static_cast<int32_t>(x.size() - cycles_of(z).size());
}

// s with s*f^-1 = q, that is s[i] = q[f[i]].
values_t compose(const values_t& q, const values_t& f) {
  values_t s(f.size());
  // Reverses the forming of a quotient: a test can choose q and a first parent f, and get the
  // second parent whose quotient with f is exactly q.
  for (std::size_t i = 0; i < f.size(); ++i) s[i] = q[static_cast<std::size_t>(f[i])];
  return s;
}

// Hands out the given values in turn (the last one again when they run out) and counts the draws.
class scripted_random final : public random_source {
 public:
  // The list must hold at least one value, because draw() computes size() - 1 on an unsigned
  // number.
  explicit scripted_random(values_t values) : values_(std::move(values)) {}
  int32_t draw() override {
    const int32_t v = values_[std::min(draws, values_.size() - 1)];
    ++draws;
    return v;
  }
  std::size_t draws = 0;

 private:
  values_t values_;
};

std::string printed(const cycle_representation& c) {
  return zt::capture([&] { cycle_print(c); }).out;
}

// ---- representation and decomposition

TEST(CycleRepresentationCalloc, FillsThePlaceholderZeroToNMinusOne) {
  // Degree 0 is included: the result must still be a non-null record, with an empty list of
  // values.
  for (int32_t n : {0, 1, 9}) {
    auto c = cycle_representation_calloc(n);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->degree, n);
    EXPECT_EQ(c->values, identity_values(n));
    cycle_representation_delete(std::move(c));
  }
}

struct decomposition_case {
  const char* name;
  values_t permutation;
  values_t representation;
};

// In the first example the cycles are (0 6 2), (1 7), (3) and (4 5). Filling from the end puts 0 6
// 2 in places 5 to 7, 1 7 in 3 and 4, 3 in 2, and 4 5 in 0 and 1, which gives 4 5 3 1 7 0 6 2. No
// separators are stored: a new cycle begins wherever an element is smaller than all those before
// it.
TEST(CycleDecomposition, StacksCyclesFromTheEndInIncreasingOrderOfTheirSmallestElements) {
  const decomposition_case cases[] = {
      {"hand-checked example", {6, 7, 0, 3, 5, 4, 2, 1}, {4, 5, 3, 1, 7, 0, 6, 2}},
      {"identity", {0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}},
      {"one cycle moves onto itself", {1, 2, 3, 0}, {0, 1, 2, 3}},
      {"last cycles overlap their own place", {0, 2, 3, 1, 4}, {4, 1, 2, 3, 0}},
      {"a cycle lands partly on itself", {1, 0, 3, 4, 5, 2}, {2, 3, 4, 5, 0, 1}},
      {"two four-cycles", {1, 2, 3, 0, 5, 6, 7, 4}, {4, 5, 6, 7, 0, 1, 2, 3}},
      {"an exchange and a fixed point", {1, 0, 2}, {2, 0, 1}},
      {"halving example quotient", {1, 2, 3, 0, 5, 4}, {4, 5, 0, 1, 2, 3}},
      {"degree one", {0}, {0}},
      {"degree zero", {}, {}},
  };
  for (const auto& c : cases) {
    const permutation p = make(c.permutation);
    const auto n = static_cast<int32_t>(c.permutation.size());
    // Starts from the reversed permutation, so a place that the decomposition failed to write
    // would be likely to show.
    cycle_representation own = make_cycles(values_t(c.permutation.rbegin(), c.permutation.rend()));
    EXPECT_EQ(cycle_decomposition(own, p), 0) << c.name;
    EXPECT_EQ(own.values, c.representation) << c.name;
    // The caller's flags may hold anything and have any size.
    std::vector<uint8_t> visited(static_cast<std::size_t>(n) + 3, 1);
    cycle_representation reused = make_cycles(identity_values(n));
    EXPECT_EQ(cycle_decomposition(reused, p, visited), 0) << c.name;
    EXPECT_EQ(reused.values, c.representation) << c.name;
    // The decomposition must leave its input as it was, since a caller may go on using the
    // permutation.
    EXPECT_EQ(p.values, c.permutation) << c.name;
  }
}

// Checks against layout_of, which reaches the same layout by sorting. The flags vector is kept
// across trials and growing degrees, so it arrives too short or full of old marks and has to be
// prepared afresh by the call.
TEST(CycleDecomposition, MatchesTheSortedLayoutOfRandomPermutations) {
  std::mt19937 rng(23);
  std::vector<uint8_t> visited;
  for (int32_t n : {2, 3, 5, 8, 13, 100, 1000, 10000}) {
    for (int trial = 0; trial < 4; ++trial) {
      values_t v = random_values(n, rng);
      // Every other trial keeps most elements fixed, so short cycles sit among many fixed points.
      if (trial % 2 == 1)
        for (int32_t i = 0; i < n; ++i)
          if (rng() % 4 != 0) {
            // Finds where the value i stands and swaps it into place i, which makes i a fixed
            // point. Points fixed earlier stay fixed: such a k holds the value k, so it is neither
            // the place found nor place i.
            const auto j = static_cast<std::size_t>(std::find(v.begin(), v.end(), i) - v.begin());
            std::swap(v[j], v[static_cast<std::size_t>(i)]);
          }
      const permutation p = make(v);
      cycle_representation c = make_cycles(identity_values(n));
      ASSERT_EQ(cycle_decomposition(c, p, visited), 0);
      EXPECT_EQ(c.values, layout_of(v)) << "degree " << n;
    }
  }
}

// A mismatch is reported by the return value 1 and a line on standard output, and the program goes
// on: the captured status -1 shows that the call returned. Both overloads must behave alike.
TEST(CycleDecomposition, DegreeMismatchPrintsTheLineAndWritesNothing) {
  const permutation five = make({1, 2, 3, 4, 0});
  for (bool own_flags : {true, false}) {
    cycle_representation c = make_cycles({3, 2, 1, 0});
    std::vector<uint8_t> visited;
    int status = 0;
    const auto out = zt::capture(
        [&] { status = own_flags ? cycle_decomposition(c, five) : cycle_decomposition(c, five, visited); });
    EXPECT_EQ(out.out, "Mismatch in degree\n");
    EXPECT_EQ(out.err, "");
    EXPECT_EQ(out.status, -1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(c.values, (values_t{3, 2, 1, 0}));
  }
}

// ---- printing

TEST(CyclePrint, WritesEachCycleInParenthesesThenANewline) {
  // The printer has to find the cycle borders from the values alone. In 3 4 0 2 1 the 0 is smaller
  // than everything before it and opens a new cycle, while 2 and 1 are larger than 0 and stay in
  // it.
  const struct {
    values_t representation;
    const char* text;
  } cases[] = {
      {{4, 5, 3, 1, 7, 0, 6, 2}, "(4 5 )(3 )(1 7 )(0 6 2 )\n"},
      {{2, 1, 0}, "(2 )(1 )(0 )\n"},
      {{0, 1, 2}, "(0 1 2 )\n"},
      {{0}, "(0 )\n"},
      {{3, 4, 0, 2, 1}, "(3 4 )(0 2 1 )\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(printed(make_cycles(c.representation)), c.text);
}

TEST(CyclePrint, OfDegreeZeroWritesOnlyTheNewline) { EXPECT_EQ(printed(make_cycles({})), "\n"); }

// ---- halving

struct halving_case {
  const char* name;
  values_t representation;
  int32_t seed;
  values_t half;
};

// With seed 7, (4 5) is the first even cycle and falls apart, and (1 7) is the second and stays
// whole. In (0 6 2) the anchor is at 7 % 3 = 1, the element 6, which is kept with the 0 before it,
// so 2 becomes fixed. With seed 5, (0 1 2 3) is the second even cycle and keeps three elements:
// anchor 5 % 4 = 1, then 0 and 3 before it, leaving 2 out.
TEST(HalfCycle, ReproducesTheHandCheckedExamples) {
  const halving_case cases[] = {
      {"crossover example, seed 7", {4, 5, 3, 1, 7, 0, 6, 2}, 7, {6, 7, 2, 3, 4, 5, 0, 1}},
      {"halving example, seed 5", {4, 5, 0, 1, 2, 3}, 5, {1, 3, 2, 0, 4, 5}},
  };
  for (const auto& c : cases) {
    const auto n = static_cast<int32_t>(c.representation.size());
    permutation h = make(values_t(c.representation.rbegin(), c.representation.rend()));  // stale contents
    EXPECT_EQ(half_cycle(h, make_cycles(c.representation), c.seed), 0) << c.name;
    EXPECT_EQ(h.values, c.half) << c.name;
    EXPECT_TRUE(is_permutation_of_degree(h.values, n));
  }
}

TEST(HalfCycle, TheToggleCarriesAcrossCyclesSoTwoCyclesAlternateBetweenCutAndWhole) {
  // (6 7)(5)(2 3 4)(0 1): the first 2-cycle is cut out whole and the second kept, whatever the seed.
  const cycle_representation c = make_cycles({6, 7, 5, 2, 3, 4, 0, 1});
  // (8 9)(6 7)(5)(3 4)(0 1 2): the first and third 2-cycles are cut out.
  const cycle_representation three = make_cycles({8, 9, 6, 7, 5, 3, 4, 0, 1, 2});
  // The 3-cycles are not checked here because their cut depends on the seed; the fate of the
  // 2-cycles depends just on how many even cycles came before them.
  for (int32_t seed = 0; seed < 40; ++seed) {
    permutation h = make(identity_values(8));
    ASSERT_EQ(half_cycle(h, c, seed), 0);
    EXPECT_EQ(h.values[6], 6);
    EXPECT_EQ(h.values[7], 7);
    // The second even cycle stays an exchange of 0 and 1. The odd cycles in between must not flip
    // the toggle, or this one would be cut as well.
    EXPECT_EQ(h.values[0], 1);
    EXPECT_EQ(h.values[1], 0);
    EXPECT_EQ(h.values[5], 5);
    // Calling again starts the toggle afresh: the same half.
    permutation again = make(identity_values(8));
    ASSERT_EQ(half_cycle(again, c, seed), 0);
    EXPECT_EQ(again.values, h.values);

    permutation h3 = make(identity_values(10));
    ASSERT_EQ(half_cycle(h3, three, seed), 0);
    EXPECT_EQ(h3.values[8], 8);
    EXPECT_EQ(h3.values[9], 9);
    EXPECT_EQ(h3.values[6], 7);
    EXPECT_EQ(h3.values[7], 6);
    EXPECT_EQ(h3.values[3], 3);
    EXPECT_EQ(h3.values[4], 4);
  }
}

// A cycle of 4 is worth 3 exchanges, which cannot be halved. Keeping 2 elements costs 1 exchange
// and keeping 3 costs 2, so alternating between them gives 1 + 2 = 3, exactly half of the 6
// exchanges that the two cycles hold.
TEST(HalfCycle, TheFirstEvenCycleLosesHalfAndTheSecondOneFewer) {
  // (4 5 6 7)(0 1 2 3): the first keeps 2 of its 4 elements, the second keeps 3.
  const cycle_representation c = make_cycles({4, 5, 6, 7, 0, 1, 2, 3});
  for (int32_t seed = 0; seed < 8; ++seed) {
    permutation h = make(identity_values(8));
    ASSERT_EQ(half_cycle(h, c, seed), 0);
    int32_t fixed_high = 0, fixed_low = 0;
    // The conditional picks the counter for the half that x belongs to, and the comparison adds 1
    // when x is fixed, that is, cut out of its cycle.
    for (int32_t x = 0; x < 8; ++x) (x >= 4 ? fixed_high : fixed_low) += h.values[x] == x;
    EXPECT_EQ(fixed_high, 2) << "seed " << seed;
    EXPECT_EQ(fixed_low, 1) << "seed " << seed;
  }
}

TEST(HalfCycle, ANegativeSeedStillYieldsAPermutationWithoutLeavingTheCycles) {
  // A negative seed is outside the contract; the halving must still stay inside its arrays.
  const cycle_representation c = make_cycles({9, 8, 5, 6, 7, 2, 3, 4, 0, 1});
  // In C++ the remainder of a negative number is not positive: -7 % 3 is -1, which as an index
  // would lie before the cycle. The last seed is the smallest int32_t, written as a difference
  // because 2147483648 does not fit in an int.
  for (int32_t seed : {-1, -7, -2147483647 - 1}) {
    permutation h = make(identity_values(10));
    ASSERT_EQ(half_cycle(h, c, seed), 0);
    EXPECT_TRUE(is_permutation_of_degree(h.values, 10)) << "seed " << seed;
  }
}

// The check must come before the first write, so h keeps its old values and the caller can tell
// from the returned 1 that there is no half in it.
TEST(HalfCycle, DegreeMismatchPrintsTheLineAndWritesNothing) {
  permutation h = make({3, 2, 1, 0});
  int status = 0;
  const auto out = zt::capture([&] { status = half_cycle(h, make_cycles({4, 3, 2, 1, 0}), 1); });
  EXPECT_EQ(out.out, "Mismatch in degree\n");
  EXPECT_EQ(out.status, -1);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(h.values, (values_t{3, 2, 1, 0}));
}

// ---- scratch record

TEST(TensorAuxSpaceMalloc, MakesThreeRecordsOfTheGivenDegreeHoldingZeroToNMinusOne) {
  // The scratch record must be usable at once and at any of these degrees, 0 included, with its
  // three parts agreeing on the degree.
  for (int32_t n : {0, 1, 8}) {
    auto space = tensor_aux_space_malloc(n);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->quotient->degree, n);
    EXPECT_EQ(space->quotient->values, identity_values(n));
    EXPECT_EQ(space->cycles->degree, n);
    EXPECT_EQ(space->cycles->values, identity_values(n));
    EXPECT_EQ(space->half->degree, n);
    EXPECT_EQ(space->half->values, identity_values(n));
    tensor_aux_space_delete(std::move(space));
  }
}

// ---- crossover

TEST(Tensor, ReproducesAHandCheckedExampleStepByStep) {
  // The quotient sends f[i] to s[i]: f[1] = 2 and s[1] = 0 give quotient[2] = 0. The child is the
  // half applied after f: f[3] = 6 and half[6] = 0 give child[3] = 0. The quotient has 4 cycles on
  // 8 elements, so the parents are 8 - 4 = 4 exchanges apart and the child lies 2 from either.
  const permutation f = make({3, 2, 5, 6, 0, 7, 4, 1});
  const permutation s = make({3, 0, 4, 2, 6, 1, 5, 7});
  permutation child = make(identity_values(8));
  auto space = tensor_aux_space_malloc(8);
  scripted_random rng({7});
  const auto out = zt::capture([&] { tensor(child, f, s, *space, rng); });
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(rng.draws, 1u);
  EXPECT_EQ(space->quotient->values, (values_t{6, 7, 0, 3, 5, 4, 2, 1}));
  EXPECT_EQ(space->cycles->values, (values_t{4, 5, 3, 1, 7, 0, 6, 2}));
  EXPECT_EQ(printed(*space->cycles), "(4 5 )(3 )(1 7 )(0 6 2 )\n");
  EXPECT_EQ(space->half->values, (values_t{6, 7, 2, 3, 4, 5, 0, 1}));
  EXPECT_EQ(child.values, (values_t{3, 2, 5, 0, 6, 1, 4, 7}));
  EXPECT_EQ(distance(f.values, s.values), 4);
  EXPECT_EQ(distance(f.values, child.values), 2);
  EXPECT_EQ(distance(child.values, s.values), 2);
  EXPECT_EQ(f.values, (values_t{3, 2, 5, 6, 0, 7, 4, 1}));
  EXPECT_EQ(s.values, (values_t{3, 0, 4, 2, 6, 1, 5, 7}));
}

// A source that, when drawn from, records what the scratch record held at that moment.
class probing_random final : public random_source {
 public:
  // Keeps a reference, not a copy, so draw() sees the scratch record as it is in the middle of the
  // crossover. The record must outlive this source.
  explicit probing_random(const tensor_aux_space& space) : space_(space) {}
  int32_t draw() override {
    ++draws;
    quotient_at_draw = space_.quotient->values;
    cycles_at_draw = space_.cycles->values;
    return 3;
  }
  int draws = 0;
  values_t quotient_at_draw, cycles_at_draw;

 private:
  const tensor_aux_space& space_;
};

// Fixes the order of the steps: quotient, decomposition, draw, then halving. Moving the draw
// forward would leave the old contents of the scratch record in the two copies.
TEST(Tensor, DrawsOnceAfterTheQuotientAndItsCyclesAreWritten) {
  std::mt19937 gen(4);
  const permutation f = make(random_values(50, gen)), s = make(random_values(50, gen));
  permutation child = make(identity_values(50));
  auto space = tensor_aux_space_malloc(50);
  probing_random rng(*space);
  tensor(child, f, s, *space, rng);
  EXPECT_EQ(rng.draws, 1);
  values_t q(50);
  for (std::size_t i = 0; i < 50; ++i) q[static_cast<std::size_t>(f.values[i])] = s.values[i];
  EXPECT_EQ(rng.quotient_at_draw, q);
  EXPECT_EQ(rng.cycles_at_draw, layout_of(q));
}

TEST(Tensor, TakesExactlyOneValueFromTheProcessWideGenerator) {
  std::mt19937 gen(5);
  const permutation f = make(random_values(30, gen)), s = make(random_values(30, gen));
  permutation child = make(identity_values(30));
  auto space = tensor_aux_space_malloc(30);
  // Reads the first two values of the sequence and then seeds it again. If the crossover takes
  // exactly one value, the next call to std::rand gives the second; none or two would give
  // something else.
  std::srand(42);
  const int first = std::rand();
  const int second = std::rand();
  std::srand(42);
  process_random rng;
  tensor(child, f, s, *space, rng);
  const int next = std::rand();
  EXPECT_EQ(next, second);
  // The value drawn is the seed of the halving.
  permutation h = make(identity_values(30));
  // Repeats the halving on the cycles still held in the scratch record, with the first value of
  // the sequence as seed, and must arrive at the same half.
  ASSERT_EQ(half_cycle(h, *space->cycles, first), 0);
  EXPECT_EQ(h.values, space->half->values);
}

struct tensor_mismatch_case {
  const char* name;
  int32_t child_degree, f_degree, s_degree;
  int mismatch_lines;
};

// The expected counts fit two checks: one when the quotient is formed from both parents, one when
// the child is formed from the half and the first parent. A wrong second parent or a wrong child
// thus shows once, and a wrong first parent twice.
TEST(Tensor, DegreeMismatchesAreReportedTheChildIsKeptAndTheDrawIsStillMade) {
  // The scratch record has degree 4 in every case.
  const tensor_mismatch_case cases[] = {
      {"child larger", 5, 4, 4, 1},
      {"first parent larger", 4, 5, 4, 2},
      {"second parent larger", 4, 4, 5, 1},
      {"both parents larger", 4, 5, 5, 2},
      {"everything but the scratch larger", 5, 5, 5, 2},
  };
  auto of_degree = [](int32_t n) { return n == 4 ? make({2, 0, 3, 1}) : make({1, 4, 0, 2, 3}); };
  using crossover =
      void (*)(permutation&, const permutation&, const permutation&, tensor_aux_space&, random_source&);
  // The type names a function of five parameters, so the conversion selects the overload of
  // tensor_in_place without the extra argument. A default argument would not be enough, as it is
  // not part of a function's type.
  for (const crossover cross : {crossover{tensor}, crossover{tensor_in_place}})
    for (const auto& c : cases) {
      auto space = tensor_aux_space_malloc(4);
      // An earlier crossover leaves a non-trivial half behind, which must not reach the child.
      scripted_random warmup({0});
      permutation scratch_child = make(identity_values(4));
      tensor(scratch_child, make({0, 1, 2, 3}), make({1, 2, 3, 0}), *space, warmup);
      ASSERT_NE(space->half->values, identity_values(4));

      const permutation f = c.f_degree == 4 ? make({0, 1, 2, 3}) : of_degree(5);
      const permutation s = of_degree(c.s_degree);
      permutation child = c.child_degree == 4 ? make({3, 1, 2, 0}) : make({4, 3, 2, 1, 0});
      const values_t before = child.values;
      scripted_random rng({1});
      const auto out = zt::capture([&] { cross(child, f, s, *space, rng); });
      std::string expected;
      for (int i = 0; i < c.mismatch_lines; ++i) expected += "Mismatch in degree\n";
      EXPECT_EQ(out.out, expected) << c.name;
      EXPECT_EQ(out.status, -1) << c.name;
      // The draw is counted on the failing path too, so a mismatch does not shift the random
      // sequence for whatever draws next.
      EXPECT_EQ(rng.draws, 1u) << c.name;
      EXPECT_EQ(child.values, before) << c.name;

      // The scratch record still serves parents of its own degree.
      permutation next = make(identity_values(4));
      const permutation p = make({3, 2, 1, 0});
      scripted_random again({2});
      // Equal parents have the identity as quotient, so the right child is known without computing
      // a half: it is p itself.
      cross(next, p, p, *space, again);
      EXPECT_EQ(next.values, p.values) << c.name;
    }
}

// Integer division settles odd distances: for d = 5 the child must lie 2 exchanges from the first
// parent and 3 from the second. The two parts add up to d, so the child lies on a shortest path
// between the parents.
TEST(Tensor, TheChildLiesHalfWayBetweenRandomParents) {
  std::mt19937 gen(2024);
  const int32_t degrees[] = {1,  2,  3,  4,  5,   6,   7,    8,    9,    10,
                             11, 16, 31, 64, 100, 257, 1000, 4096, 9000, 10000};
  for (int32_t n : degrees) {
    auto space = tensor_aux_space_malloc(n);
    permutation child = make(identity_values(n));
    const int pairs = n <= 16 ? 40 : n <= 1000 ? 10 : 3;
    for (int pair = 0; pair < pairs; ++pair) {
      const values_t fv = random_values(n, gen);
      // Half of the pairs are near each other: s differs from f by a few exchanges.
      values_t sv = fv;
      if (pair % 2 == 0) {
        sv = random_values(n, gen);
      } else {
        // Up to three exchanges: a swap may pick the same place twice or undo an earlier one, so
        // the distance is measured below rather than assumed.
        for (int k = 0; k < 3; ++k) std::swap(sv[gen() % sv.size()], sv[gen() % sv.size()]);
      }
      const permutation f = make(fv), s = make(sv);
      const int32_t d = distance(fv, sv);
      for (int t = 0; t < 3; ++t) {
        // The shift leaves 31 bits, so the seed fits in int32_t and is not negative.
        const auto seed = static_cast<int32_t>(gen() >> 1);
        scripted_random rng({seed});
        tensor(child, f, s, *space, rng);
        // Must hold before the distances are taken, because distance() uses the values as indices.
        ASSERT_TRUE(is_permutation_of_degree(child.values, n)) << "degree " << n;
        EXPECT_EQ(distance(fv, child.values), d / 2) << "degree " << n << ", seed " << seed;
        EXPECT_EQ(distance(child.values, sv), d - d / 2) << "degree " << n << ", seed " << seed;
        EXPECT_EQ(f.values, fv);
        EXPECT_EQ(s.values, sv);
      }
    }
  }
}

// The quotient of a permutation with itself is the identity, so each element is a cycle alone.
// Laid out by largest smallest element first, those cycles read n - 1 down to 0, and with nothing
// to cut the half is the identity too.
TEST(Tensor, EqualParentsGiveTheParent) {
  std::mt19937 gen(8);
  for (int32_t n : {1, 2, 5, 100, 10000}) {
    const permutation f = make(random_values(n, gen));
    const permutation s = f;
    permutation child = make(identity_values(n));
    auto space = tensor_aux_space_malloc(n);
    scripted_random rng({static_cast<int32_t>(gen() >> 1)});
    tensor(child, f, s, *space, rng);
    EXPECT_EQ(child.values, f.values) << "degree " << n;
    EXPECT_EQ(space->quotient->values, identity_values(n));
    values_t descending = identity_values(n);
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(space->cycles->values, descending);
    EXPECT_EQ(space->half->values, identity_values(n));
  }
}

// The child is half[f[i]] at place i, which is half[i] when f is the identity. This allows the
// tests below to read the half straight from the child.
TEST(Tensor, WithTheIdentityAsFirstParentTheChildIsTheHalf) {
  std::mt19937 gen(9);
  for (int32_t n : {3, 40, 999}) {
    const permutation f = make(identity_values(n)), s = make(random_values(n, gen));
    permutation child = make(identity_values(n));
    auto space = tensor_aux_space_malloc(n);
    scripted_random rng({12345});
    tensor(child, f, s, *space, rng);
    EXPECT_EQ(child.values, space->half->values);
  }
}

TEST(Tensor, AnOddCycleKeepsItsAnchorAndTheElementsBeforeIt) {
  // f the identity, s one 7-cycle (listed from its smallest element) among fixed points.
  const values_t cycle = {2, 9, 4, 11, 0, 7, 5};
  const int32_t n = 12, length = 7;
  values_t sv = identity_values(n);
  // Sends each listed element to the next, the last back to the first; the elements not listed
  // stay fixed.
  for (int32_t j = 0; j < length; ++j) sv[cycle[j]] = cycle[(j + 1) % length];
  // The decomposition lists the cycle from its smallest element, 0.
  values_t from_smallest;
  // The 0 is at index 4 of the list, so starting there gives 0, 7, 5, 2, 9, 4, 11, the order in
  // which the decomposition holds the cycle.
  for (int32_t j = 0; j < length; ++j) from_smallest.push_back(cycle[(j + 4) % length]);
  std::vector<values_t> children;
  for (int32_t seed = 0; seed < 2 * length; ++seed) {
    auto space = tensor_aux_space_malloc(n);
    permutation child = make(identity_values(n));
    scripted_random rng({seed});
    tensor(child, make(identity_values(n)), make(sv), *space, rng);
    const int32_t o = seed % length;
    const int32_t anchor = from_smallest[o];
    // The child's one cycle: the anchor, then the three elements that precede it in the cycle.
    values_t expected = identity_values(n);
    values_t kept = {anchor};
    // Goes from three places before the anchor up to one before it; adding the length keeps the
    // index from going negative. For seed 2 the anchor is 5 and the kept cycle is 5, 11, 0, 7,
    // with 11 reached by wrapping round the front.
    for (int32_t j = 3; j >= 1; --j) kept.push_back(from_smallest[(o - j + length) % length]);
    // Closes the kept elements into one cycle, the last of them leading back to the anchor. Those
    // left out remain fixed points from the identity.
    for (std::size_t j = 0; j < kept.size(); ++j) expected[kept[j]] = kept[(j + 1) % kept.size()];
    EXPECT_EQ(child.values, expected) << "seed " << seed;
    if (seed == 0) {
      EXPECT_EQ(anchor, 0);  // seed 0 anchors at the smallest element
    }
    children.push_back(child.values);
  }
  // Seven different cuts, repeating with the cycle's length.
  for (int32_t seed = 0; seed < length; ++seed) {
    EXPECT_EQ(children[seed], children[seed + length]);
    for (int32_t other = seed + 1; other < length; ++other) EXPECT_NE(children[seed], children[other]);
  }
}

TEST(Tensor, OfTwoTwoCyclesOnlyTheOneWithTheLargerSmallestElementIsCutOut) {
  // q = (1 6)(3 4) among fixed points: (3 4) comes first in the layout and is cut out, (1 6) stays.
  std::mt19937 gen(10);
  const int32_t n = 8;
  const values_t fv = random_values(n, gen);
  const values_t q = {0, 6, 2, 4, 3, 5, 1, 7};
  // Derives the second parent from the chosen quotient, so the crossover must find exactly these
  // two 2-cycles whatever fv happens to be.
  const values_t sv = compose(q, fv);
  values_t h_expected = identity_values(n);
  h_expected[1] = 6;
  h_expected[6] = 1;
  for (int32_t seed : {0, 1, 2, 3, 1000, 2147483647}) {
    auto space = tensor_aux_space_malloc(n);
    permutation child = make(identity_values(n));
    scripted_random rng({seed});
    tensor(child, make(fv), make(sv), *space, rng);
    EXPECT_EQ(space->half->values, h_expected) << "seed " << seed;
    EXPECT_EQ(child.values, compose(h_expected, fv)) << "seed " << seed;
  }
}

// The quotient is a single 2-cycle. Being the first even cycle it is cut out whole for each seed,
// which leaves the identity as half. This matches the rule for distances: 1 / 2 is 0, so the child
// is the first parent.
TEST(Tensor, ParentsOneExchangeApartGiveTheFirstParent) {
  std::mt19937 gen(11);
  for (int32_t n : {2, 3, 50}) {
    const values_t fv = random_values(n, gen);
    values_t sv = fv;
    std::swap(sv[0], sv[static_cast<std::size_t>(n - 1)]);
    for (int32_t seed : {0, 1, 77}) {
      auto space = tensor_aux_space_malloc(n);
      permutation child = make(identity_values(n));
      scripted_random rng({seed});
      tensor(child, make(fv), make(sv), *space, rng);
      EXPECT_EQ(space->half->values, identity_values(n));
      EXPECT_EQ(child.values, fv);
    }
  }
}

// The smallest case with an element in it: there is nothing to cross, yet the seed is still drawn,
// as for larger degrees.
TEST(Tensor, OfDegreeOneGivesTheFirstParent) {
  auto space = tensor_aux_space_malloc(1);
  permutation child = make({0});
  scripted_random rng({99});
  tensor(child, make({0}), make({0}), *space, rng);
  EXPECT_EQ(space->cycles->values, (values_t{0}));
  EXPECT_EQ(space->half->values, (values_t{0}));
  EXPECT_EQ(child.values, (values_t{0}));
  EXPECT_EQ(rng.draws, 1u);
}

// A seed acts on a cycle just through its remainder by the cycle's length, so adding a multiple of
// 60 must change nothing for cycles of length 1 to 6.
TEST(Tensor, SeedsDifferingByAMultipleOfEveryCycleLengthGiveTheSameChild) {
  // Quotients whose cycle lengths all divide 60.
  std::mt19937 gen(12);
  for (int32_t n : {10, 60, 500}) {
    for (int trial = 0; trial < 4; ++trial) {
      const values_t order = random_values(n, gen);
      values_t q = identity_values(n);
      for (int32_t start = 0; start < n;) {
        // Picks a length from 1 to 6 and shortens the last cycle to what remains, so the cycles
        // cover the n elements without overlap.
        const int32_t length = std::min<int32_t>(1 + static_cast<int32_t>(gen() % 6), n - start);
        for (int32_t j = 0; j < length; ++j) q[order[start + j]] = order[start + (j + 1) % length];
        start += length;
      }
      const values_t fv = random_values(n, gen);
      const permutation f = make(fv), s = make(compose(q, fv));
      auto space = tensor_aux_space_malloc(n);
      const auto base = static_cast<int32_t>(gen() % 1000);
      permutation first = make(identity_values(n));
      scripted_random rng({base});
      tensor(first, f, s, *space, rng);
      // The largest factor stays within int32_t: 60 * 35791377 is 2147482620, and with a base of
      // at most 999 the seed reaches 2147483619, below the limit of 2147483647.
      for (int32_t k : {1, 2, 35791377}) {
        permutation child = make(identity_values(n));
        scripted_random other({base + 60 * k});
        tensor(child, f, s, *space, other);
        EXPECT_EQ(child.values, first.values) << "degree " << n << ", k " << k;
      }
    }
  }
}

// ---- allocation

TEST(TensorAuxSpaceMalloc, ReportsEachFailedAllocationWithItsMessageInOrder) {
  // Lets the allocations fail one at a time, so the list of messages also shows the order in which
  // the record and its parts are made. The flags for the cycle map come last; they are reserved
  // here so that a crossover need not allocate them.
  const auto runs =
      zt::alloc::fail_each_allocation([] { tensor_aux_space_delete(tensor_aux_space_malloc(6)); });
  for (const auto& run : runs) {
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.out, "");
  }
  const std::vector<std::string> expected = {
      "Error allocating auxiliary space. Not enough memory?\n",
      "Error allocating alignment. Not enough memory?\n",  // quotient
      "Error allocating cycle data. Not enough memory?\n",
      "Error allocating alignment. Not enough memory?\n",  // half
      "Error allocating cycle map. Not enough memory?\n",
  };
  EXPECT_EQ(zt::alloc::distinct_messages(runs), expected);
}

TEST(CycleRepresentationCalloc, ReportsTheCycleDataMessageWhenMemoryRunsOut) {
  const auto runs =
      zt::alloc::fail_each_allocation([] { cycle_representation_delete(cycle_representation_calloc(6)); });
  // Without this, a run that met no allocation would leave the loop empty and the test would pass
  // having checked nothing.
  ASSERT_FALSE(runs.empty());
  for (const auto& run : runs) {
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.err, "Error allocating cycle data. Not enough memory?\n");
  }
}

TEST(CycleDecomposition, ReportsTheCycleMapMessageWhenItsFlagsCannotBeAllocated) {
  const permutation p = make({1, 2, 0, 3});
  cycle_representation c = make_cycles(identity_values(4));
  const auto runs = zt::alloc::fail_each_allocation([&] { cycle_decomposition(c, p); });
  // Exactly one failure means exactly one allocation: the overload without a flags argument makes
  // its own flags and nothing else.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].result.status, 1);
  EXPECT_EQ(runs[0].result.err, "Error allocating cycle map. Not enough memory?\n");
  std::vector<uint8_t> visited;
  // The caller's vector is empty, so the call has to grow it; that allocation must end with the
  // same message as the overload's own flags.
  const auto reused = zt::alloc::fail_each_allocation([&] { cycle_decomposition(c, p, visited); });
  ASSERT_EQ(reused.size(), 1u);
  EXPECT_EQ(reused[0].result.err, "Error allocating cycle map. Not enough memory?\n");
}

TEST(Tensor, AllocatesNothingPerChild) {
  std::mt19937 gen(13);
  const int32_t n = 2000;
  const permutation f = make(random_values(n, gen)), s = make(random_values(n, gen));
  permutation child = make(identity_values(n));
  auto space = tensor_aux_space_malloc(n);
  scripted_random rng({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  // Taken after the parents, the child, the scratch record and the script are built, so the count
  // covers the ten crossovers alone.
  const long before = zt::alloc::allocations;
  for (int i = 0; i < 5; ++i) tensor(child, f, s, *space, rng);
  for (int i = 0; i < 5; ++i) tensor_in_place(child, f, s, *space, rng);
  EXPECT_EQ(zt::alloc::allocations, before);
}

// Second parents at a chosen distance from the first: a random permutation, or the first with
// `exchanges` random exchanges of two entries (near parents, as in a converged population).
struct in_place_case {
  // Degree 0 appears just with independent parents, since picking two entries to exchange would
  // divide by a size of zero.
  int32_t degree;
  int32_t exchanges;  // -1: independent random parents
};

// Holds the in-place variant to the plain one: same parents and same seed must give the same child
// from one draw. What it leaves in its scratch record is not compared, which is why the two
// variants have separate records.
TEST(TensorInPlace, BreedsTheChildOfThePlainCrossoverFromTheSameDrawWithOneDraw) {
  const in_place_case cases[] = {{0, -1},  {1, -1}, {2, -1}, {2, 1},  {3, -1},   {8, -1},  {8, 0},   {8, 2},
                                 {50, -1}, {50, 1}, {50, 2}, {50, 5}, {500, -1}, {500, 3}, {500, 40}};
  std::mt19937 gen(29);
  for (const in_place_case& c : cases) {
    auto plain_space = tensor_aux_space_malloc(c.degree);
    auto fast_space = tensor_aux_space_malloc(c.degree);
    // The seed goes round in fives and the cached count in fours, so 40 trials meet each of their
    // 20 pairings twice. The identity as first parent goes with seed 0, because both depend on
    // trial % 5.
    for (int trial = 0; trial < 40; ++trial) {
      const permutation f = make(trial % 5 == 0 ? identity_values(c.degree) : random_values(c.degree, gen));
      values_t second = c.exchanges < 0 ? random_values(c.degree, gen) : f.values;
      for (int32_t k = 0; k < c.exchanges; ++k)
        std::swap(second[gen() % second.size()], second[gen() % second.size()]);
      const permutation s = make(second);
      // Seeds 0, small, large and negative (brought into each cycle).
      const int32_t seeds[] = {0, 1, 7, static_cast<int32_t>(gen() >> 1),
                               -static_cast<int32_t>(gen() % 1000)};
      const int32_t seed = seeds[trial % 5];
      permutation plain = make(identity_values(c.degree));
      permutation fast = make(random_values(c.degree, gen));  // stale contents must not matter
      scripted_random plain_rng({seed});
      scripted_random fast_rng({seed});
      tensor(plain, f, s, *plain_space, plain_rng);
      // The child's entries from `cached` on are stored past the caches: all, none, the first third
      // or one short of all of them.
      const int32_t cached[] = {INT32_MAX, 0, c.degree / 3, c.degree - 1};
      // The cached count may affect how entries are stored but not their values. INT32_MAX lies
      // beyond each degree used, and for degree 0 the last choice is -1, so counts outside the
      // range of entries must be accepted as well.
      tensor_in_place(fast, f, s, *fast_space, fast_rng, cached[trial % 4]);
      ASSERT_EQ(fast.values, plain.values) << "degree " << c.degree << " trial " << trial;
      ASSERT_EQ(fast_rng.draws, 1u);
    }
  }
}

}  // namespace
