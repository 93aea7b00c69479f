// Tests of the permutation record and its algebra.
#include "permutation/permutation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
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

// Checks the permutation operations with small worked examples, with algebraic laws on random
// operands, and by counting how many rand() draws a shuffle consumes. Most tests build their
// operands with the helpers at the top, run one operation into a separate result and compare the
// values vector. Draw counts are found by seeding, running the operation, taking one more rand()
// value and comparing it with rand_after; all of these share the process-wide generator, so their
// order matters. Code that prints or may end the process runs inside zt::capture, where a status
// of -1 means that it simply returned.
permutation make(const values_t& v) {
  permutation p;
  p.values = v;
  p.degree = static_cast<int32_t>(v.size());
  return p;
}

// Also supplies the result operands: the operations report a mismatch for a result of another
// degree, so a result must have its final size beforehand.
permutation identity(int32_t n) {
  permutation p;
  p.values.resize(static_cast<std::size_t>(n));
  std::iota(p.values.begin(), p.values.end(), 0);
  p.degree = n;
  return p;
}

// Shuffles with the caller's engine and not with rand(), so building operands does not disturb the
// draws that a test counts.
permutation random_permutation(int32_t n, std::mt19937& rng) {
  permutation p = identity(n);
  std::shuffle(p.values.begin(), p.values.end(), rng);
  return p;
}

// The value rand() returns after srand(seed) and `draws` earlier calls.
int rand_after(unsigned seed, int draws) {
  // Reseeding rewinds the shared generator, so a caller must store its own rand() value before
  // calling this. With draws = 1 the result is the second value of the seed's stream.
  std::srand(seed);
  for (int i = 0; i < draws; ++i) std::rand();
  return std::rand();
}

TEST(PermutationCalloc, BuildsTheIdentityOfTheGivenDegree) {
  for (int32_t n : {0, 1, 2, 7, 1000}) {
    auto p = permutation_calloc(n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->degree, n);
    EXPECT_EQ(p->values, identity(n).values);
    permutation_delete(std::move(p));
  }
}

TEST(PermutationCalloc, ReportsTheAlignmentMessageWhenMemoryRunsOut) {
  const auto runs = zt::alloc::fail_each_allocation([] { permutation_delete(permutation_calloc(16)); });
  // Without this check an empty list of runs would let the loop below pass without testing
  // anything.
  ASSERT_FALSE(runs.empty());
  for (const auto& run : runs) {
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.err, "Error allocating alignment. Not enough memory?\n");
    EXPECT_EQ(run.result.out, "");
  }
}

TEST(Evaluate, ReturnsTheImageOfAnElement) {
  const permutation p = make({2, 0, 3, 1});
  const values_t images = {evaluate(p, 0), evaluate(p, 1), evaluate(p, 2), evaluate(p, 3)};
  EXPECT_EQ(images, p.values);
}

TEST(Swap, ExchangesTwoIntegers) {
  int32_t x = 3, y = -8;
  swap(&x, &y);
  EXPECT_EQ(x, -8);
  EXPECT_EQ(y, 3);
}

struct mod_case {
  int32_t a, b, expected;
};

TEST(Mod, BringsTheRemainderIntoZeroToTheDivisorsMagnitude) {
  // The result lies in [0, |b|) whatever the signs: -7 = -3 * 3 + 2 gives 2, and -1 with b =
  // INT_MIN gives 2^31 - 1 = INT_MAX. The pair INT_MIN, -1 needs care because the built-in %
  // overflows there.
  const mod_case cases[] = {
      {-7, 3, 2},
      {6, 3, 0},
      {5, -3, 2},
      {-1, 5, 4},
      {7, 5, 2},
      {0, 4, 0},
      {-6, 3, 0},
      {-5, -3, 1},
      {4, 1, 0},
      {-4, -1, 0},
      {INT_MIN, -1, 0},
      {INT_MIN, 3, 1},
      {INT_MIN, INT_MIN, 0},
      {-1, INT_MIN, INT_MAX},
      {INT_MAX, INT_MIN, INT_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(mod(c.a, c.b), c.expected) << "mod(" << c.a << ", " << c.b << ")";
}

TEST(RandomRange, TakesOneDrawReducedByTheRemainder) {
  for (int32_t k : {1, 2, 7, 1000}) {
    // Taken before the srand below, since rand_after itself moves the generator.
    const int first = rand_after(11, 0);
    std::srand(11);
    const int32_t v = random_range(k);
    EXPECT_EQ(v, first % k);
    // Even k = 1, whose result can only be 0, must use up one draw, so the next value is the
    // second of the stream.
    const int next = std::rand();
    EXPECT_EQ(next, rand_after(11, 1)) << "k = " << k;
  }
}

TEST(KnuthShuffle, MakesExactlyDegreeMinusOneDrawsAndNoneForDegreeZeroOrOne) {
  for (int32_t n : {0, 1, 2, 3, 10, 1000}) {
    for (unsigned seed : {1u, 77u}) {
      permutation p = identity(n);
      std::srand(seed);
      knuth_shuffle(p);
      const int next = std::rand();
      // Degree 10 uses nine draws, so next is the tenth value; degrees 0 and 1 use none, so next
      // is the first. The max keeps degree 0 from asking for -1 draws.
      EXPECT_EQ(next, rand_after(seed, std::max(n - 1, 0))) << "degree " << n;
      EXPECT_TRUE(is_permutation_of_degree(p, n));
      if (n <= 1) {
        EXPECT_EQ(p.values, identity(n).values);
      }
    }
  }
}

TEST(PermutationRandomize, TakesTheSameStepsAsTheKnuthShuffle) {
  for (int32_t n : {0, 1, 2, 50}) {
    permutation a = identity(n), b = identity(n);
    std::srand(5);
    knuth_shuffle(a);
    // The value after the shuffle shows that both functions stop at the same place in the stream,
    // which equal arrangements alone would not prove.
    const int after_a = std::rand();
    std::srand(5);
    permutation_randomize(b);
    const int after_b = std::rand();
    EXPECT_EQ(a.values, b.values);
    EXPECT_EQ(after_a, after_b);
  }
}

TEST(KnuthShuffle, PermutesTheCurrentContentsWithoutResettingThem) {
  std::mt19937 rng(3);
  const permutation start = random_permutation(200, rng);
  // Shuffling the identity records, for each position, the position its entry came from.
  permutation pi = identity(200);
  std::srand(9);
  knuth_shuffle(pi);
  permutation shuffled = start;
  std::srand(9);
  knuth_shuffle(shuffled);
  // The same draws move the same positions: entry i now holds what position pi[i] held.
  for (int32_t i = 0; i < 200; ++i) EXPECT_EQ(shuffled.values[i], start.values[pi.values[i]]);
  // Rules out a shuffle that moves nothing, which would satisfy the loop above trivially.
  EXPECT_NE(pi.values, identity(200).values);
}

TEST(KnuthShuffle, DrawsEveryArrangementOfThreeElements) {
  std::vector<values_t> seen;
  // Seeded once outside the loop so that each trial continues the stream; seeding inside it would
  // repeat one arrangement 200 times.
  std::srand(1);
  for (int trial = 0; trial < 200; ++trial) {
    permutation p = identity(3);
    knuth_shuffle(p);
    if (std::find(seen.begin(), seen.end(), p.values) == seen.end()) seen.push_back(p.values);
  }
  EXPECT_EQ(seen.size(), 6u);
}

TEST(Algebra, WorkedExampleOfDegreeThree) {
  // Here b is the inverse of a. For the product, r[0] = a[b[0]] = a[2] = 0, and so on to the
  // identity. Dividing by b therefore equals a * a: r[0] = a[a[0]] = a[1] = 2, giving {2, 0, 1}.
  const permutation a = make({1, 2, 0}), b = make({2, 0, 1});
  permutation r = identity(3);
  EXPECT_EQ(product(r, a, b), 0);
  EXPECT_EQ(r.values, (values_t{0, 1, 2}));
  EXPECT_EQ(right_division(r, a, b), 0);
  EXPECT_EQ(r.values, (values_t{2, 0, 1}));
  EXPECT_EQ(inverse(r, a), 0);
  EXPECT_EQ(r.values, (values_t{2, 0, 1}));
}

TEST(Algebra, ProductAppliesTheRightOperandFirst) {
  // These two do not commute, so the test can tell the orders apart: applying a first would give
  // {2, 1, 3, 0}.
  const permutation a = make({1, 2, 3, 0}), b = make({0, 2, 1, 3});
  permutation r = identity(4);
  ASSERT_EQ(product(r, a, b), 0);
  // b sends 1 to 2, then a sends 2 to 3.
  EXPECT_EQ(r.values, (values_t{1, 3, 2, 0}));
}

TEST(Algebra, IdentitiesHoldForRandomPermutations) {
  std::mt19937 rng(17);
  for (int32_t n : {0, 1, 2, 3, 10, 257}) {
    for (int trial = 0; trial < 5; ++trial) {
      const permutation a = random_permutation(n, rng), b = random_permutation(n, rng), id = identity(n);
      permutation r = identity(n), d = identity(n), t = identity(n);
      // Everything up to GetCapturedStdout is captured, so a mismatch line printed by any of these
      // matching calls would fail the last check.
      testing::internal::CaptureStdout();
      EXPECT_EQ(product(r, a, id), 0);
      EXPECT_EQ(r.values, a.values);
      EXPECT_EQ(product(r, id, a), 0);
      EXPECT_EQ(r.values, a.values);
      EXPECT_EQ(right_division(r, a, a), 0);
      EXPECT_EQ(r.values, id.values);
      EXPECT_EQ(right_division(r, a, id), 0);
      EXPECT_EQ(r.values, a.values);
      EXPECT_EQ(right_division(d, a, b), 0);
      EXPECT_EQ(product(r, d, b), 0);  // (a*b^-1)*b = a
      EXPECT_EQ(r.values, a.values);
      EXPECT_EQ(inverse(t, a), 0);
      EXPECT_EQ(product(r, a, t), 0);  // a*a^-1 = identity
      EXPECT_EQ(r.values, id.values);
      EXPECT_EQ(product(r, t, a), 0);
      EXPECT_EQ(r.values, id.values);
      EXPECT_EQ(right_division(r, id, a), 0);  // id*a^-1 = a^-1
      EXPECT_EQ(r.values, t.values);
      EXPECT_EQ(inverse(r, t), 0);
      EXPECT_EQ(r.values, a.values);
      EXPECT_EQ(intersection_count(a, a), n);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
  }
}

TEST(Inverse, OfTheIdentityIsTheIdentityAndOfAThreeCycleItsReverse) {
  // The result starts as something other than the identity, so a call that leaves it untouched
  // cannot pass.
  permutation r = make({2, 1, 0});
  EXPECT_EQ(inverse(r, identity(3)), 0);
  EXPECT_EQ(r.values, identity(3).values);
  EXPECT_EQ(inverse(r, make({1, 2, 0})), 0);
  // The inverse satisfies r[a[i]] = i: a[0] = 1 gives r[1] = 0, a[1] = 2 gives r[2] = 1 and a[2] =
  // 0 gives r[0] = 2.
  EXPECT_EQ(r.values, (values_t{2, 0, 1}));
}

TEST(IntersectionCount, CountsThePositionsWhereBothAgree) {
  EXPECT_EQ(intersection_count(make({0, 1, 2}), make({0, 2, 1})), 1);
  EXPECT_EQ(intersection_count(make({1, 2, 0}), make({2, 0, 1})), 0);
  EXPECT_EQ(intersection_count(identity(0), identity(0)), 0);
}

TEST(Algebra, EmptyPermutationsWriteNothingAndSucceed) {
  const auto c = zt::capture([] {
    permutation r = identity(0);
    const permutation a = identity(0), b = identity(0);
    EXPECT_EQ(inverse(r, a), 0);
    EXPECT_EQ(right_division(r, a, b), 0);
    EXPECT_EQ(product(r, a, b), 0);
    EXPECT_EQ(intersection_count(a, b), 0);
    EXPECT_TRUE(r.values.empty());
  });
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(c.status, -1);
}

// One operation on operands of degrees 4 and 5 and a result of the given degree; returns its status.
struct mismatch_case {
  const char* name;
  int32_t result_degree;
  // The operations that fill a result report 1, but intersection_count reports -1, because 0 and
  // above are valid counts.
  int expected_status;
  // Gives operations with different parameter lists one signature; a case ignores the operands it
  // does not need.
  std::function<int(permutation& r, const permutation& four, const permutation& five)> call;
};

TEST(Algebra, DegreeMismatchPrintsOneLineOnStandardOutputAndLeavesTheResultAlone) {
  // Each operand in turn is the odd one out, and some cases have equal operands with only the
  // result differing, so that no single comparison of degrees can be dropped unnoticed.
  const mismatch_case cases[] = {
      {"inverse, result larger", 5, 1, [](auto& r, auto& four, auto&) { return inverse(r, four); }},
      {"inverse, operand larger", 4, 1, [](auto& r, auto&, auto& five) { return inverse(r, five); }},
      {"right_division, b larger", 4, 1,
       [](auto& r, auto& four, auto& five) { return right_division(r, four, five); }},
      {"right_division, a larger", 4, 1,
       [](auto& r, auto& four, auto& five) { return right_division(r, five, four); }},
      {"right_division, result smaller", 4, 1,
       [](auto& r, auto&, auto& five) { return right_division(r, five, five); }},
      {"product, b larger", 4, 1, [](auto& r, auto& four, auto& five) { return product(r, four, five); }},
      {"product, a larger", 4, 1, [](auto& r, auto& four, auto& five) { return product(r, five, four); }},
      {"product, result smaller", 4, 1, [](auto& r, auto&, auto& five) { return product(r, five, five); }},
      {"product, result larger", 5, 1, [](auto& r, auto& four, auto&) { return product(r, four, four); }},
      {"intersection_count", 4, -1,
       [](auto&, auto& four, auto& five) { return intersection_count(four, five); }},
      {"intersection_count, swapped", 4, -1,
       [](auto&, auto& four, auto& five) { return intersection_count(five, four); }},
  };
  const permutation four = make({1, 2, 3, 0}), five = make({4, 3, 2, 1, 0});
  for (const auto& c : cases) {
    // The starting contents must match the case's result degree, since they are compared with the
    // result afterwards.
    const permutation before = c.result_degree == 4 ? make({3, 1, 0, 2}) : make({2, 4, 0, 3, 1});
    permutation r = before;
    // Starts at 0, which no case expects, so a status that was never assigned fails the check.
    int status = 0;
    const auto out = zt::capture([&] { status = c.call(r, four, five); });
    EXPECT_EQ(out.out, "Mismatch in degree\n") << c.name;
    EXPECT_EQ(out.err, "") << c.name;
    EXPECT_EQ(out.status, -1) << c.name;  // the process goes on
    EXPECT_EQ(status, c.expected_status) << c.name;
    EXPECT_EQ(r.values, before.values) << c.name;
  }
}

TEST(PermutationPrint, WritesEachEntryWithATrailingBlankThenANewline) {
  // The eleven-entry case covers a number of two digits, and the empty permutation still writes
  // its newline.
  const struct {
    permutation p;
    const char* text;
  } cases[] = {
      {identity(3), "0 1 2 \n"},
      {make({2, 0, 1}), "2 0 1 \n"},
      {identity(1), "0 \n"},
      {identity(0), "\n"},
      {make({10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}), "10 9 8 7 6 5 4 3 2 1 0 \n"},
  };
  for (const auto& c : cases) EXPECT_EQ(zt::capture([&] { permutation_print(c.p); }).out, c.text);
}

}  // namespace
