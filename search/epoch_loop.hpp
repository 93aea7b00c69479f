// The epoch loop that every parallel search runs: each epoch one phase of the worker pool (chain k
// on worker k), then the boundary on the calling thread, where a scheme steers the chains, the best
// alignment is gathered and the hooks run.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/worker_pool.hpp"
#include "search/parallel_search.hpp"
#include "search/repair.hpp"

namespace zelka {

// One epoch's instructions for one chain: anneal with the temperature falling from t_begin to
// t_end, or (repair) repair regions of its alignment with those settings.
struct chain_plan {
  double t_begin = 0.0;
  double t_end = 0.0;
  bool repair = false;
  repair_settings repairs;
};

// What steers the chains between epochs; the loop owns the budget, the phases and the reports.
// The base keeps the best alignment found (of every round) and the boundary's report; a scheme
// adds its plans and its steering.
class chain_scheme : public search_exchange {
 public:
  chain_scheme(const search_context& context, const search_settings& settings, const std::vector<int32_t>& start);

  const std::vector<int32_t>& best() const override;
  float best_fitness() const override;
  const search_progress& progress() const override { return progress_; }
  search_progress& report() { return progress_; }
  // The worst chain (by current fitness) continues from perm, which becomes the best when better.
  void inject(const std::vector<int32_t>& perm) override;
  // The scheme's chains hold nothing by default.
  int32_t hold(const std::vector<uint8_t>& disputed) override;
  void release() override {}

  // Takes the chains' bests into the run's best.
  void gather_best();
  // A best found outside the chains (a scheme's own members), taken when better.
  void offer_best(const std::vector<int32_t>& perm, float fitness);
  // The round's best is perm with this fitness, whatever it was.
  void set_best(const std::vector<int32_t>& perm, float fitness) {
    best_ = perm;
    best_fitness_ = fitness;
  }

  // Called once the chains have started, before the first epoch, when they have moves to make and
  // a fitness to compare (the scheme's schedule is sampled here).
  virtual void start() = 0;
  // The plans of every chain for the epoch that runs from share p_begin to p_end of the round
  // (epoch counts the epochs run before it; fresh: the first epoch of a round after the first).
  virtual void plan(int32_t epoch, bool fresh, double p_begin, double p_end, std::vector<chain_plan>& plans) = 0;
  // The boundary after epoch number `epoch` (1-based), which ended at share p_end of the round.
  virtual void boundary(int32_t epoch, double p_end, const std::vector<chain_plan>& plans) = 0;
  // A new round: the best so far is kept aside and the round starts afresh from start.
  virtual void new_round(const std::vector<int32_t>& start, float start_fitness);
  // The G vertices a consensus let move (-1: none was taken).
  virtual int32_t disputed() const { return -1; }

  std::vector<std::unique_ptr<annealer>> chains;

 protected:
  const search_context& context_;
  const search_settings& settings_;
  std::vector<int32_t> best_;  // of this round
  float best_fitness_ = 0.0f;

 private:
  std::vector<int32_t> kept_;  // the best of the earlier rounds
  float kept_fitness_;
  search_progress progress_;
};

// The seed of chain k's generator (k = -1, -2: the scheme's own and the schedule's).
uint64_t chain_seed(uint64_t seed, int32_t k);

// The budget of a search as the epoch loop cuts it (search_settings): moves per chain or wall time
// from `started`, cut into rounds and each round into epochs. Every search over chains, of two
// networks or of many, takes its epochs from here.
class epoch_budget {
 public:
  using clock = std::chrono::steady_clock;
  epoch_budget(const search_settings& settings, clock::time_point started);

  // One epoch: the share of its round at its start and end (p_begin, p_end; with one round, of a
  // resumed search's whole schedule: settings.resumed_share on), the moves each chain
  // makes in it (by moves) or its deadline (by time), and whether it is the first epoch of a round
  // after the first (fresh).
  struct epoch {
    double p_begin = 0.0;
    double p_end = 1.0;
    int64_t moves = 0;
    clock::time_point deadline;
    bool fresh = false;
  };
  // The next epoch from now; false when the budget is spent (by time: the deadline has passed,
  // unless settings.past_deadline holds with a stop request, when the epochs go on past it at
  // the end of the schedule).
  bool next(epoch& e);
  // Counts the moves of an epoch run.
  void ran(const epoch& e);
  bool by_moves() const { return by_moves_; }

 private:
  int64_t round_end_moves(int32_t r) const;
  clock::time_point round_end_time(int32_t r) const;
  double share_of_moves(int64_t moves) const;
  double share_of_time(clock::time_point at) const;
  double whole_share(double own) const;

  const search_settings& settings_;
  clock::time_point started_;
  bool by_moves_;
  int64_t epoch_moves_;
  double budget_;
  clock::time_point deadline_;
  int32_t rounds_;
  int32_t round_ = 0;
  int64_t moves_done_ = 0;  // per chain, by moves
};

// Runs the epochs of one search from start on pool, steered by scheme: starts one chain per worker
// (chain k seeded with chain_seed(settings.seed, k)), then scheme.start(), then the epochs. The budget, the rounds, the stop request and the hooks are
// as parallel_search describes; returns the best alignment of every round.
search_result run_epochs(const search_context& context, const std::vector<int32_t>& start,
                         const search_settings& settings, worker_pool& pool, const search_hooks& hooks,
                         chain_scheme& scheme);

}  // namespace zelka
