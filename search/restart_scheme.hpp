// The restart scheme of the parallel search: one schedule over the round, the worse chains of each
// restart group continuing from their group's best every restart_epochs epochs, and the consensus
// that holds what the groups agree on.
#pragma once

#include <optional>
#include <vector>

#include "search/epoch_loop.hpp"
#include "search/schedule.hpp"

namespace zelka {

// The groups of count chains that search_settings' group_size asks for: one per group_size chains
// (at least one; group_size 0: one), chain k in group k mod groups.
int32_t restart_groups_of(const search_settings& settings, int32_t count);

// The restart: in each of `groups` groups of the chains, the worse share of its chains (by current
// fitness, at most all but one) continue from the group's best alignment (with one group: from
// run_best, the best found so far).
void restart_worse_chains(std::vector<std::unique_ptr<annealer>>& chains, int32_t groups, double share,
                          const std::vector<int32_t>& run_best);

// Steers the chains as search_settings describes for the restart scheme (groups, restarts, the
// consensus and its release, holds asked through the exchange).
class restart_scheme final : public chain_scheme {
 public:
  restart_scheme(const search_context& context, const search_settings& settings, const std::vector<int32_t>& start);

  void start() override;
  void plan(int32_t epoch, bool fresh, double p_begin, double p_end, std::vector<chain_plan>& plans) override;
  void boundary(int32_t epoch, double p_end, const std::vector<chain_plan>& plans) override;
  void new_round(const std::vector<int32_t>& start, float start_fitness) override;
  int32_t disputed() const override { return disputed_; }
  int32_t hold(const std::vector<uint8_t>& disputed) override;
  void release() override { point_pickers(false); }

 private:
  int32_t restart_groups() const { return restart_groups_of(settings_, static_cast<int32_t>(chains.size())); }
  // The consensus: holds the vertices the groups' bests agree on (or all but `given`).
  int32_t hold_agreed(const std::vector<uint8_t>* given);
  void point_pickers(bool held);
  bool holding() const { return !chains.empty() && chains[0]->picker.movable != nullptr; }

  std::optional<temperature_schedule> schedule_;
  bool consensus_ = false;
  bool consensus_taken_ = false;
  bool released_ = false;
  int32_t disputed_ = -1;
  std::vector<int32_t> movable_;       // while held: the G vertices that move
  std::vector<uint8_t> movable_flag_;  // and a flag per G vertex
};

}  // namespace zelka
