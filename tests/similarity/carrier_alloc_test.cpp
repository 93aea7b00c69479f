// Tests of the allocation-failure messages of the carrier and the matrix readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "similarity/carrier.hpp"
#include "support/alloc_failure.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

struct failing_case {
  const char* file_name;
  std::string content;
};

TEST(carrier_allocation, EveryFailedAllocationEndsWithTheMessageOfTheRecordBeingMade) {
  const auto G = zt::make_graph({"g0", "g1"}, {});
  const auto H = zt::make_graph({"h0", "h1", "h2"}, {});
  zt::temp_dir dir;
  // The name picks the reader, triples for .csv and dimensioned for .txt, so both are put through
  // the same failures. Each file is complete for 2 x 3 cells, so no fault in the text can end a
  // run early.
  const failing_case cases[] = {
      {"nodes.csv", "g0 h0 0\ng0 h1 1\ng0 h2 2\ng1 h0 3\ng1 h1 4\ng1 h2 5\n"},
      {"nodes.txt", "2 3\n0 1 2\n3 4 5\n"},
  };
  for (const failing_case& k : cases) {
    SCOPED_TRACE(k.file_name);
    // A long folder name, so that the copies of the file name allocate as well.
    const std::filesystem::path folder = dir / std::string(40, 'f');
    std::filesystem::create_directories(folder);
    const std::string path = (folder / k.file_name).string();
    zt::write_file(path, k.content);
    // Graphs, path and file are made before this call, which leaves the work of carrier_create and
    // carrier_delete inside the lambda.
    const auto runs = zt::alloc::fail_each_allocation([&] {
      auto c = carrier_create(*G, *H, edge_measure::ec, 0.5f, path);
      carrier_delete(std::move(c));
    });
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GE(runs.size(), 2u);
    for (const auto& run : runs) EXPECT_EQ(run.result.status, 1) << "allocation " << run.failed_allocation;
    // Comparing whole vectors fails on a third message as well as on a missing one.
    const std::vector<std::string> expected = {"Error allocating auxiliary space. Not enough memory?\n",
                                               "Error allocating matrix. Not enough memory?\n"};
    EXPECT_EQ(zt::alloc::distinct_messages(runs), expected);
  }
}

}  // namespace
