// Taking an alignment from elsewhere into a ranked population.
#include "population/migrant.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <vector>

#include "population/initial.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

struct fixture {
  std::unique_ptr<graph> G = zt::cycle_graph(6);
  std::unique_ptr<graph> H = zt::cycle_graph(8);
  carrier settings;
  fixture() { settings.measure = edge_measure::s3; }
};

std::vector<float> ranked_scores(const population& pop) {
  std::vector<float> scores;
  for (int32_t k = 0; k < pop.size; ++k) scores.push_back(pop.alignments[static_cast<std::size_t>(k)]->score);
  return scores;
}

bool non_increasing(const std::vector<float>& scores) {
  for (std::size_t i = 1; i < scores.size(); ++i)
    if (scores[i - 1] < scores[i]) return false;
  return true;
}

TEST(PopulationTakeIn, ABetterAlignmentRisesToItsRankAndTheWorstMemberLeaves) {
  const fixture f;
  std::srand(11);
  auto pop = population_random(f.settings, 6, 2, *f.G, *f.H, 1);
  const alignment* worst = pop->alignments[5].get();
  std::vector<const alignment*> others;
  for (int32_t k = 0; k < 5; ++k) others.push_back(pop->alignments[static_cast<std::size_t>(k)].get());

  // The identity maps the 6-cycle onto a path of the 8-cycle: 5 of its 6 edges kept, and the union
  // of both on the image has 6 edges: S3 = 5/6.
  std::vector<int32_t> identity(8);
  std::iota(identity.begin(), identity.end(), 0);
  EXPECT_EQ(population_take_in(*pop, f.settings, identity), 0);
  const alignment& top = *pop->alignments[0];
  EXPECT_EQ(top.perm->values, identity);
  EXPECT_EQ(top.computed, 1);
  EXPECT_EQ(top.conserved_edges, 5);
  EXPECT_FLOAT_EQ(top.score, 5.0f / 6.0f);
  // The slot of the worst member now holds the migrant; the others kept their order behind it.
  EXPECT_EQ(&top, worst);
  for (int32_t k = 1; k < 6; ++k)
    EXPECT_EQ(pop->alignments[static_cast<std::size_t>(k)].get(), others[k - 1]);
  EXPECT_TRUE(non_increasing(ranked_scores(*pop)));
}

TEST(PopulationTakeIn, AnEqualAlignmentStaysBehindTheMembersOfItsScore) {
  const fixture f;
  std::srand(5);
  auto pop = population_random(f.settings, 5, 1, *f.G, *f.H, 1);
  // A copy of the member at position 1 ranks right behind it (or behind its equals).
  const std::vector<int32_t> copy = pop->alignments[1]->perm->values;
  const float score = pop->alignments[1]->score;
  int32_t last_equal = 1;
  while (last_equal + 1 < 4 && pop->alignments[static_cast<std::size_t>(last_equal + 1)]->score == score)
    ++last_equal;
  EXPECT_EQ(population_take_in(*pop, f.settings, copy), last_equal + 1);
  EXPECT_EQ(pop->alignments[static_cast<std::size_t>(last_equal + 1)]->perm->values, copy);
  EXPECT_TRUE(non_increasing(ranked_scores(*pop)));
}

TEST(PopulationTakeIn, AWorseAlignmentTakesTheLastPlaceAndASingleMemberIsReplaced) {
  const fixture f;
  std::srand(3);
  auto pop = population_random(f.settings, 1, 0, *f.G, *f.H, 1);
  // Vertices 0, 2, 4, 6, 1, 3 of the 8-cycle: no G edge lands on an H edge.
  const std::vector<int32_t> apart = {0, 2, 4, 6, 1, 3, 5, 7};
  EXPECT_EQ(population_take_in(*pop, f.settings, apart), 0);
  EXPECT_EQ(pop->alignments[0]->perm->values, apart);
  EXPECT_EQ(pop->alignments[0]->conserved_edges, 0);

  std::srand(3);
  auto four = population_random(f.settings, 4, 2, *f.G, *f.H, 1);
  const float best = four->alignments[0]->score;
  // It scores 0, no better than any member, so it stays in the last place.
  EXPECT_EQ(population_take_in(*four, f.settings, apart), 3);
  EXPECT_EQ(four->alignments[0]->score, best);
  EXPECT_TRUE(non_increasing(ranked_scores(*four)));
}

}  // namespace
