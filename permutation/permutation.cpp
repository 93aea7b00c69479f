// Permutation algebra over 0-based integer arrays.
#include "permutation/permutation.hpp"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <numeric>

#include "common/error.hpp"
#include "permutation/random.hpp"

namespace zelka {

// Builds identity arrays, then shuffles, inverts, composes and compares them. Loops run to degree
// but index values, so the two must stay equal in size, as permutation_calloc sets them. The
// algebra writes into a result the caller has already sized, after the degree check. Shuffles draw
// through main_draw, so an open run scope on the thread makes them repeatable from its seed.
std::unique_ptr<permutation> permutation_calloc(int32_t n) {
  try {
    auto p = std::make_unique<permutation>();
    p->values.resize(static_cast<std::size_t>(n));
    std::iota(p->values.begin(), p->values.end(), 0);
    p->degree = n;
    return p;
  } catch (const std::bad_alloc&) {
    zk_error("Error allocating alignment. Not enough memory?");
    zk_quit(1);
  }
}

void permutation_delete(std::unique_ptr<permutation> p) { p.reset(); }

int degree_mismatch() {
  std::printf("Mismatch in degree\n");
  return 1;
}

void swap(int32_t* x, int32_t* y) {
  const int32_t t = *x;
  *x = *y;
  *y = t;
}

int32_t mod(int32_t a, int32_t b) {
  if (b == -1) return 0;    // every a divides; a % -1 itself overflows for the smallest a
  const int32_t r = a % b;  // truncating division: the sign of a
  if (r >= 0) return r;
  // Here |r| < |b|, so the result cannot overflow: mod(-7, 3) has r = -1 and gives 2, and so does
  // mod(-7, -3).
  return b < 0 ? r - b : r + b;  // r - b, not r + (-b): -b overflows for the smallest b
}

int32_t random_range(int32_t k) { return main_draw() % k; }

void knuth_shuffle(permutation& p) {
  int32_t* values = p.values.data();
  for (int32_t i = p.degree - 1; i > 0; --i) {
    // j may equal i, which leaves the entry in place; excluding that case would make some orders
    // unreachable.
    const int32_t j = main_draw() % (i + 1);
    swap(&values[i], &values[j]);
  }
}

void permutation_randomize(permutation& p) { knuth_shuffle(p); }

int32_t intersection_count(const permutation& a, const permutation& b) {
  if (a.degree != b.degree) {
    degree_mismatch();
    return -1;
  }
  int32_t count = 0;
  for (int32_t i = 0; i < a.degree; ++i) count += a.values[i] == b.values[i];
  return count;
}

int inverse(permutation& r, const permutation& a) {
  if (r.degree != a.degree) return degree_mismatch();
  // For a = {2, 0, 1} this gives r = {1, 2, 0}; if r were a, entries would be overwritten before
  // being read.
  for (int32_t i = 0; i < a.degree; ++i) r.values[a.values[i]] = i;
  return 0;
}

int right_division(permutation& r, const permutation& a, const permutation& b) {
  if (a.degree != b.degree || a.degree != r.degree) return degree_mismatch();
  // Needs no separate inverse: a = {1, 2, 0} and b = {2, 0, 1} give r = {2, 0, 1}, and r*b is a
  // again.
  for (int32_t i = 0; i < a.degree; ++i) r.values[b.values[i]] = a.values[i];
  return 0;
}

int product(permutation& r, const permutation& a, const permutation& b) {
  if (a.degree != b.degree || a.degree != r.degree) return degree_mismatch();
  for (int32_t i = 0; i < a.degree; ++i) r.values[i] = a.values[b.values[i]];
  return 0;
}

void permutation_print(const permutation& p) {
  for (int32_t i = 0; i < p.degree; ++i) std::printf("%d ", p.values[i]);
  std::printf("\n");
}

}  // namespace zelka
