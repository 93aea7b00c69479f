// A population whose slot count does not fit 32 bits is refused as an allocation failure.
#include <gtest/gtest.h>

#include "population/population.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

TEST(PopulationMalloc, RefusesASlotCountBeyondThirtyTwoBitsWithTheAllocationMessage) {
  auto G = zt::path_graph(2);
  auto H = zt::path_graph(3);
  const auto run = zt::capture([&] { population_malloc(1500000000, 0, *G, *H, 1); });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Error allocating alignment population. Not enough memory?\n");
}

}  // namespace
