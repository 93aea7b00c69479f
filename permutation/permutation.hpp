// The permutation record and its algebra: identity, shuffle, inverse, product, right division.
// Products read right to left ((a*b)[i] = a[b[i]]); the result argument comes first and is never
// one of the operands. Statuses are 0 on success and 1 on a degree mismatch, which prints
// "Mismatch in degree" on standard output and writes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zelka {

// Entry i of values is the image of i; values holds each of 0 .. degree-1 exactly once.
struct permutation {
  std::vector<int32_t> values;
  int32_t degree = 0;
};

// The identity of degree n >= 0. "Error allocating alignment. Not enough memory?" on failure.
std::unique_ptr<permutation> permutation_calloc(int32_t n);
void permutation_delete(std::unique_ptr<permutation> p);

// The answer of every operation that meets different degrees: prints "Mismatch in degree" on
// standard output and returns the status 1.
int degree_mismatch();

// Entry i of p (no bounds check).
inline int32_t evaluate(const permutation& p, int32_t i) { return p.values[static_cast<std::size_t>(i)]; }

// Exchanges two integers.
void swap(int32_t* x, int32_t* y);
// Remainder of a by b (b != 0) brought into 0 .. |b|-1.
int32_t mod(int32_t a, int32_t b);
// One draw of the process-wide rand(), mod k (k > 0).
int32_t random_range(int32_t k);

// Shuffles p's current values in place: for i = n-1 down to 1, j = rand() % (i+1), exchange i
// and j. Exactly n-1 draws of the process-wide rand(), none for n <= 1.
void knuth_shuffle(permutation& p);
// The same steps as knuth_shuffle.
void permutation_randomize(permutation& p);

// Number of positions where a and b agree; -1 (after the mismatch line) when degrees differ.
int32_t intersection_count(const permutation& a, const permutation& b);
// r = a^-1: r[a[i]] = i.
int inverse(permutation& r, const permutation& a);
// r = a*b^-1: r[b[i]] = a[i].
int right_division(permutation& r, const permutation& a, const permutation& b);
// r = a*b: r[i] = a[b[i]].
int product(permutation& r, const permutation& a, const permutation& b);

// "%d " per entry, then a newline, on standard output.
void permutation_print(const permutation& p);

}  // namespace zelka
