// Hostile input for the network readers that the fuzz targets cannot reach: binary garbage of
// many megabytes behind a NUL byte is consumed without being kept in memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "network/readers.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {
// The largest single allocation made through operator new while `watching` is set.
std::size_t largest_allocation = 0;
// Raised just before the read and lowered right after it, so building the 32 MB content and
// writing it to disk do not count.
bool watching = false;

// A zero-size request asks malloc for one byte, because malloc(0) may return null while operator
// new must return a usable pointer or throw.
void* allocate(std::size_t size) {
  if (watching && size > largest_allocation) largest_allocation = size;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The nothrow forms share the same counting path and turn the exception into the null pointer
// their callers expect.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
// Every replaced operator new takes its memory from malloc, so each matching delete has to hand it
// back with free; the sized forms ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The NUL is built from a count and a character, because a literal "\0" passed as a C string would
// end before it and leave an empty prefix.
const std::string garbage = std::string(1, '\0') + std::string(std::size_t{32} << 20, 'x');  // 32 MB

struct garbage_case {
  const char* file;
  std::string content;
  int32_t vertices;
  int32_t edges;
};

// Prints just the file name when a case fails; the content would put 32 MB into the test log.
void PrintTo(const garbage_case& g, std::ostream* os) { *os << g.file; }

class GarbageBehindNul : public testing::TestWithParam<garbage_case> {};

TEST_P(GarbageBehindNul, EndsItsLineAndIsNeverHeldInMemory) {
  const garbage_case& g = GetParam();
  zt::temp_dir dir;
  zt::write_file(dir / g.file, g.content);
  // The record outlives a single case, so it is cleared before each read.
  largest_allocation = 0;
  watching = true;
  std::unique_ptr<graph> read;
  const zt::captured c = zt::capture([&] { read = graph_read((dir / g.file).string()); });
  watching = false;
  ASSERT_EQ(c.status, -1) << c.err;
  EXPECT_EQ(read->vertex_count, g.vertices);
  EXPECT_EQ(read->edge_count, g.edges);
  // The bound is 1 MiB on a single request, not on the total. A reader that collected the 32 MiB
  // line in one string would have to pass it, while small buffers used repeatedly stay below.
  EXPECT_LT(largest_allocation, std::size_t{1} << 20);
}

// The counts show that text before the NUL still counts and that the next line is read: the first
// case gives a-b and a-c from its first line and b-c from its second, so 3 vertices and 3 edges.
INSTANTIATE_TEST_SUITE_P(Readers, GarbageBehindNul,
                         testing::Values(garbage_case{"net.sif", "a pp b c" + garbage + "\nb pp c\n", 3, 3},
                                         garbage_case{"net.txt", "a b" + garbage + "\nb c\n", 3, 2},
                                         garbage_case{"net.gw",
                                                      "LEDA.GRAPH\nstring" + garbage +
                                                          "\nlong\n-2\n2\n|{a}|" + garbage +
                                                          "\n|{b}|\n1\n1 2" + garbage + "\n",
                                                      2, 1}),
                         [](const testing::TestParamInfo<garbage_case>& info) {
                           // Named by position, since a test name may not contain the dot of the
                           // file name; the order here must follow the values above.
                           return std::string(info.index == 0 ? "sif" : info.index == 1 ? "edge_list" : "gw");
                         });

}  // namespace
