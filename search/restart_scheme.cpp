// The restart scheme: the schedule's temperatures for every chain, restarts of the worse chains
// of each group from the group's best, and the consensus's hold and release.
#include "search/restart_scheme.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelka {

int32_t restart_groups_of(const search_settings& settings, int32_t count) {
  const int32_t groups = settings.group_size > 0 ? count / settings.group_size : 1;
  return std::clamp(groups, 1, std::max(1, count));
}

void restart_worse_chains(std::vector<std::unique_ptr<annealer>>& chains, int32_t groups, double share,
                          const std::vector<int32_t>& run_best) {
  const auto count = static_cast<int32_t>(chains.size());
  if (count < 2) return;
  for (int32_t g = 0; g < groups; ++g) {
    // The group's chains g, g + groups, ..., worst first; ties by chain number, so the order is the
    // same on every run.
    std::vector<int32_t> order;
    for (int32_t k = g; k < count; k += groups) order.push_back(k);
    std::stable_sort(order.begin(), order.end(), [&chains](int32_t a, int32_t b) {
      return chains[static_cast<std::size_t>(a)]->current < chains[static_cast<std::size_t>(b)]->current;
    });
    const auto size = static_cast<int32_t>(order.size());
    const auto replaced =
        std::min<int32_t>(size - 1, static_cast<int32_t>(std::floor(share * static_cast<double>(size))));
    if (replaced <= 0) continue;
    // The alignment the replaced chains continue from: the best found so far (by the run, or with
    // several groups by the group).
    std::vector<int32_t> source;
    if (groups == 1) {
      source = run_best;
    } else {
      const annealer* finder = chains[static_cast<std::size_t>(order.back())].get();
      for (int32_t k : order)
        if (chains[static_cast<std::size_t>(k)]->best_fitness > finder->best_fitness)
          finder = chains[static_cast<std::size_t>(k)].get();
      source = annealer_best_permutation(*finder);
    }
    for (int32_t r = 0; r < replaced; ++r)
      annealer_reset(*chains[static_cast<std::size_t>(order[static_cast<std::size_t>(r)])], source);
  }
}

restart_scheme::restart_scheme(const search_context& context, const search_settings& settings,
                               const std::vector<int32_t>& start)
    : chain_scheme(context, settings, start),
      consensus_(settings.consensus_at > 0.0 && settings.consensus_at < 1.0) {}

void restart_scheme::start() {
  // The schedule, from the losses of moves sampled at the start.
  search_random rng(chain_seed(settings_.seed, -2));
  const annealer& first = *chains[0];
  schedule_.emplace(sample_losses(first.state, first.picker, rng, settings_.schedule_samples),
                    settings_.start_acceptance, settings_.end_acceptance, settings_.schedule);
}

void restart_scheme::plan(int32_t epoch, bool fresh, double p_begin, double p_end, std::vector<chain_plan>& plans) {
  if (schedule_->tracking() && epoch > 0 && !fresh && !holding()) {
    // The losses the chains met last. While only the disputed vertices move, the losses of the last
    // epoch before the hold stay: the moves of a few vertices lose other amounts than those of all,
    // and the temperature is the whole alignment's.
    std::vector<const annealer*> sources;
    for (const auto& chain : chains) sources.push_back(chain.get());
    schedule_->track(chains_recent_losses(sources));
  }
  const double t_begin = schedule_->at(p_begin);
  const double t_end = schedule_->at(p_end);
  for (chain_plan& plan : plans) {
    plan = chain_plan{};
    plan.t_begin = t_begin;
    plan.t_end = t_end;
  }
}

void restart_scheme::boundary(int32_t epoch, double p_end, const std::vector<chain_plan>&) {
  if (settings_.restart_epochs > 0 && epoch % settings_.restart_epochs == 0)
    restart_worse_chains(chains, restart_groups(), settings_.restart_share, best_);
  const double release_at = std::clamp(settings_.release_at, settings_.consensus_at, 1.0);
  if (consensus_ && !consensus_taken_ && p_end >= settings_.consensus_at) {
    disputed_ = hold_agreed(nullptr);
    consensus_taken_ = true;
  }
  if (consensus_taken_ && !released_ && p_end >= release_at) {
    point_pickers(false);
    released_ = true;
  }
}

void restart_scheme::new_round(const std::vector<int32_t>& start, float start_fitness) {
  chain_scheme::new_round(start, start_fitness);
  point_pickers(false);
  // Every chain starts afresh from start, with no best of its own, so that the round's restarts
  // and consensus know only what this round found.
  for (auto& chain : chains) {
    chain->best_fitness = -std::numeric_limits<float>::infinity();
    chain->at_best = false;
    annealer_reset(*chain, start);
  }
  consensus_taken_ = false;
  released_ = false;
  schedule_->restart();
}

int32_t restart_scheme::hold(const std::vector<uint8_t>& disputed) {
  gather_best();
  return hold_agreed(&disputed);
}

// Compares the best alignments of the groups (of the chains with one group), marks the G vertices
// they disagree on as the only ones to move, and sets every chain on its own group's best. With
// given flags (|V(G)| of them) those vertices move instead, every chain from the best so far.
// Nothing is held when every vertex is disputed or fewer than two are (a single one may move when H
// has vertices outside the image). Returns the number of vertices that move. The chains' bests
// must be flushed (gather_best).
int32_t restart_scheme::hold_agreed(const std::vector<uint8_t>* given) {
  const auto count = static_cast<int32_t>(chains.size());
  const int32_t n = context_.source_vertices;
  int32_t groups = restart_groups();
  if (groups == 1) groups = count;
  std::vector<const annealer*> sources;
  for (int32_t g = 0; g < groups; ++g) {
    const annealer* finder = chains[static_cast<std::size_t>(g)].get();
    for (int32_t k = g + groups; k < count; k += groups)
      if (chains[static_cast<std::size_t>(k)]->best_fitness > finder->best_fitness)
        finder = chains[static_cast<std::size_t>(k)].get();
    sources.push_back(finder);
  }
  if (given != nullptr) sources.clear();  // the given flags decide
  movable_flag_ = given != nullptr ? *given : std::vector<uint8_t>();
  movable_flag_.resize(static_cast<std::size_t>(n), 0);
  for (int32_t i = 0; i < n && !sources.empty(); ++i) {
    const int32_t h = sources[0]->best[static_cast<std::size_t>(i)];
    for (const annealer* other : sources)
      if (other->best[static_cast<std::size_t>(i)] != h) movable_flag_[static_cast<std::size_t>(i)] = 1;
  }
  movable_.clear();
  for (int32_t i = 0; i < n; ++i)
    if (movable_flag_[static_cast<std::size_t>(i)] != 0) movable_.push_back(i);
  const auto moving = static_cast<int32_t>(movable_.size());
  const bool held = moving < n && (moving >= 2 || (moving == 1 && context_.target_vertices > n));
  for (int32_t k = 0; k < count; ++k) {
    annealer* chain = chains[static_cast<std::size_t>(k)].get();
    if (sources.empty()) {
      annealer_reset(*chain, best_);
    } else {
      // Each chain from its own group's best, so that the groups stay apart.
      annealer_reset(*chain, annealer_best_permutation(*sources[static_cast<std::size_t>(k % groups)]));
    }
  }
  point_pickers(held);
  return held ? moving : n;
}

// Every chain's picker moves only the held movable vertices (held) or every vertex.
void restart_scheme::point_pickers(bool held) {
  for (auto& chain : chains) {
    chain->picker.movable = held ? movable_.data() : nullptr;
    chain->picker.movable_flag = held ? movable_flag_.data() : nullptr;
    chain->picker.movable_count = held ? static_cast<int32_t>(movable_.size()) : 0;
  }
}

}  // namespace zelka
