// The memetic search on the epoch loop: every chain runs one task at a time (a first member's
// anneal, a child's polish or a repair), each with its own schedule over its share of the budget;
// at the boundary where a task ends its best joins the population and the chain takes the next.
#include "search/memetic.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "permutation/cycle.hpp"
#include "permutation/random.hpp"
#include "search/epoch_loop.hpp"
#include "search/restart_scheme.hpp"
#include "search/schedule.hpp"

namespace zelka {

namespace {

enum class task_kind { first, child, repair, carry_on };

// What one chain is doing: its task, over the shares begin .. begin + length of the budget.
struct chain_task {
  task_kind kind = task_kind::first;
  double begin = 0.0;
  double length = 1.0;
  bool held = false;  // a child whose disputed proteins alone move
  std::optional<temperature_schedule> schedule;
  std::vector<int32_t> movable;  // held: the disputed G vertices
  std::vector<uint8_t> flags;    // and a flag per G vertex
};

struct member {
  std::vector<int32_t> perm;
  float fitness = 0.0f;
};

// The number of G vertices whose images differ.
int32_t image_distance(const std::vector<int32_t>& a, const std::vector<int32_t>& b, int32_t n) {
  int32_t d = 0;
  for (int32_t i = 0; i < n; ++i) d += a[static_cast<std::size_t>(i)] != b[static_cast<std::size_t>(i)];
  return d;
}

class memetic_scheme final : public chain_scheme {
 public:
  memetic_scheme(const search_context& context, const search_settings& settings, const memetic_settings& memetic,
                 const std::vector<int32_t>& start)
      : chain_scheme(context, settings, start), memetic_(memetic), start_(start) {}

  void start() override {
    rng_ = search_random(chain_seed(settings_.seed, -1));
    const auto count = static_cast<int32_t>(chains.size());
    wanted_ = memetic_.members > 0 ? memetic_.members : std::max(4, count);
    const int32_t per_chain = (wanted_ + count - 1) / count;
    first_length_ = std::clamp(memetic_.first_share, 1e-9, 1.0) / per_chain;
    tasks_.resize(chains.size());
    // A resumed search starts with its predecessor's members and breeds from them.
    for (const std::vector<int32_t>& perm : memetic_.resumed_members) {
      delta_state state;
      delta_state_init(state, context_, perm);
      take_in(perm, delta_state_fitness(state));
    }
    if (!population_.empty()) {
      firsts_begun_ = wanted_;
      firsts_ended_ = wanted_;
      decided_ = true;
    }
    const double begin = std::clamp(settings_.resumed_share, 0.0, 1.0);
    for (int32_t k = 0; k < count; ++k) begin_task(k, begin);
  }

  std::vector<std::vector<int32_t>> members() const override {
    std::vector<const member*> order;
    for (const member& m : population_) order.push_back(&m);
    std::stable_sort(order.begin(), order.end(),
                     [](const member* a, const member* b) { return a->fitness > b->fitness; });
    std::vector<std::vector<int32_t>> perms;
    // The best so far first (it may be a chain's, not yet a member), then the members.
    perms.push_back(best());
    for (const member* m : order)
      if (m->perm != perms.front()) perms.push_back(m->perm);
    return perms;
  }

  void plan(int32_t epoch, bool, double p_begin, double p_end, std::vector<chain_plan>& plans) override {
    for (std::size_t k = 0; k < chains.size(); ++k) {
      chain_task& task = tasks_[k];
      chain_plan& plan = plans[k];
      plan = chain_plan{};
      if (task.kind == task_kind::repair) {
        plan.repair = true;
        plan.t_begin = plan.t_end = 0.0;
        continue;
      }
      if (epoch > 0) task.schedule->track(annealer_recent_losses(*chains[k]));
      plan.t_begin = task.schedule->at(share_of(task, p_begin));
      plan.t_end = task.schedule->at(share_of(task, p_end));
    }
  }

  void boundary(int32_t epoch, double p_end, const std::vector<chain_plan>&) override {
    if (repairing_) {
      merge_repairs();
      return;
    }
    if (carrying_on_) {
      // The restart groups of the chains that anneal on.
      if (settings_.restart_epochs > 0 && (epoch - carried_from_) % settings_.restart_epochs == 0) {
        const auto count = static_cast<int32_t>(chains.size());
        restart_worse_chains(chains, restart_groups_of(settings_, count), settings_.restart_share, best_);
      }
      if (memetic_.final_repair_share > 0.0 && p_end >= 1.0 - memetic_.final_repair_share && p_end < 1.0 - 1e-12)
        begin_final_repairs(p_end);
      return;
    }
    if (memetic_.final_repair_share > 0.0 && p_end >= 1.0 - memetic_.final_repair_share && p_end < 1.0 - 1e-12) {
      begin_final_repairs(p_end);
      return;
    }
    std::vector<std::size_t> ended;
    for (std::size_t k = 0; k < chains.size(); ++k) {
      chain_task& task = tasks_[k];
      const double share = share_of(task, p_end);
      if (task.held && share >= memetic_.disputed_share) release(k);
      if (share < 1.0 - 1e-9 || p_end >= 1.0 - 1e-12) continue;
      end_task(k);
      ended.push_back(k);
    }
    if (first_members_in() && !decided_) {
      decided_ = true;
      counts.apart = mean_member_distance() > memetic_.apart_share * context_.source_vertices;
      if (counts.apart) {
        carry_on(epoch, p_end, ended);
        return;
      }
    }
    for (const std::size_t k : ended) begin_task(static_cast<int32_t>(k), p_end);
  }

  void inject(const std::vector<int32_t>& perm) override {
    delta_state state;
    delta_state_init(state, context_, perm);
    const float fitness = delta_state_fitness(state);
    offer_best(perm, fitness);
    take_in(perm, fitness);
  }

  memetic_counts counts;

  // The population's figures for counts.
  void describe_population() {
    const int32_t n = context_.source_vertices;
    counts.members = static_cast<int32_t>(population_.size());
    if (population_.empty()) return;
    counts.lowest = counts.highest = population_.front().fitness;
    double sum = 0.0;
    int64_t pairs = 0;
    for (std::size_t a = 0; a < population_.size(); ++a) {
      counts.lowest = std::min(counts.lowest, population_[a].fitness);
      counts.highest = std::max(counts.highest, population_[a].fitness);
      for (std::size_t b = a + 1; b < population_.size(); ++b) {
        sum += image_distance(population_[a].perm, population_[b].perm, n);
        ++pairs;
      }
    }
    counts.mean_distance = pairs > 0 ? sum / static_cast<double>(pairs) : 0.0;
  }

 private:
  double share_of(const chain_task& task, double p) const {
    return task.length > 0.0 ? std::clamp((p - task.begin) / task.length, 0.0, 1.0) : 1.0;
  }

  // The chain continues from perm with no best of its own and no losses met.
  void restart_chain(annealer& chain, const std::vector<int32_t>& perm) {
    chain.best_fitness = -std::numeric_limits<float>::infinity();
    chain.at_best = false;
    chain.picker.movable = nullptr;
    chain.picker.movable_flag = nullptr;
    chain.picker.movable_count = 0;
    annealer_reset(chain, perm);
    chain.recent_loss_count = 0;
  }

  void sample_schedule(std::size_t k, double start_acceptance) {
    annealer& chain = *chains[k];
    tasks_[k].schedule.emplace(sample_losses(chain.state, chain.picker, chain.rng, settings_.schedule_samples),
                               start_acceptance, settings_.end_acceptance, settings_.schedule);
  }

  // The next task of chain k from share p of the budget: first members until there are enough,
  // then children (or repairs).
  void begin_task(int32_t k, double p) {
    const auto index = static_cast<std::size_t>(k);
    chain_task& task = tasks_[index];
    task.begin = p;
    task.held = false;
    annealer& chain = *chains[index];
    const bool first = firsts_begun_ < wanted_ || population_.size() < 2;
    if (!first && memetic_.repair_share > 0.0 && rng_.open_fraction() < memetic_.repair_share) {
      task.kind = task_kind::repair;
      task.length = std::min(memetic_.child_share, 1.0 - p);
      restart_chain(chain, best_member().perm);
      return;
    }
    if (!first && begin_child(k, p)) return;
    // A first member (or, when the members all agree, a fresh one): an anneal from the start.
    ++firsts_begun_;
    task.kind = task_kind::first;
    task.length = std::min(first_length_, std::max(1.0 - p, 1e-9));
    restart_chain(chain, start_);
    sample_schedule(index, settings_.start_acceptance);
  }

  // A child of two members, held on the proteins they disagree on; false when no two members
  // disagree on two proteins or more.
  bool begin_child(int32_t k, double p) {
    const auto index = static_cast<std::size_t>(k);
    const int32_t n = context_.source_vertices;
    const auto size = static_cast<int32_t>(population_.size());
    int32_t a = rng_.below(size);
    int32_t b = rng_.below(size - 1);
    if (b >= a) ++b;
    if (population_[static_cast<std::size_t>(b)].fitness > population_[static_cast<std::size_t>(a)].fitness)
      std::swap(a, b);
    const member& first = population_[static_cast<std::size_t>(a)];
    const member& second = population_[static_cast<std::size_t>(b)];
    chain_task& task = tasks_[index];
    task.flags.assign(static_cast<std::size_t>(n), 0);
    task.movable.clear();
    for (int32_t i = 0; i < n; ++i) {
      if (first.perm[static_cast<std::size_t>(i)] == second.perm[static_cast<std::size_t>(i)]) continue;
      task.flags[static_cast<std::size_t>(i)] = 1;
      task.movable.push_back(i);
    }
    if (task.movable.size() < 2) return false;
    if (!memetic_.crossover) {
      // No recombination: the first parent is polished again as a child would be.
      task.kind = task_kind::child;
      task.length = std::min(memetic_.child_share, std::max(1.0 - p, 1e-9));
      restart_chain(*chains[index], first.perm);
      sample_schedule(index, memetic_.child_start_acceptance);
      return true;
    }
    const int32_t m = context_.target_vertices;
    if (space_ == nullptr) {
      space_ = tensor_aux_space_malloc(m);
      parent_a_ = permutation_calloc(m);
      parent_b_ = permutation_calloc(m);
      child_ = permutation_calloc(m);
    }
    parent_a_->values = first.perm;
    parent_b_->values = second.perm;
    worker_random draws(static_cast<uint32_t>(rng_.next() >> 33));
    tensor(*child_, *parent_a_, *parent_b_, *space_, draws);
    task.kind = task_kind::child;
    task.length = std::min(memetic_.child_share, std::max(1.0 - p, 1e-9));
    annealer& chain = *chains[index];
    restart_chain(chain, child_->values);
    const auto moving = static_cast<int32_t>(task.movable.size());
    if (memetic_.disputed_share > 0.0 && moving < n) {
      task.held = true;
      chain.picker.movable = task.movable.data();
      chain.picker.movable_flag = task.flags.data();
      chain.picker.movable_count = moving;
    }
    sample_schedule(index, memetic_.child_start_acceptance);
    return true;
  }

  void release(std::size_t k) {
    annealer& chain = *chains[k];
    chain.picker.movable = nullptr;
    chain.picker.movable_flag = nullptr;
    chain.picker.movable_count = 0;
    tasks_[k].held = false;
  }

  void end_task(std::size_t k) {
    annealer& chain = *chains[k];
    annealer_flush_best(chain);
    const chain_task& task = tasks_[k];
    if (task.held) release(k);
    const bool taken = take_in(annealer_best_permutation(chain), chain.best_fitness);
    if (task.kind == task_kind::first) ++firsts_ended_;
    if (task.kind == task_kind::child) {
      ++counts.children;
      counts.taken += taken;
    } else if (task.kind == task_kind::repair) {
      ++counts.repairs;
    }
  }

  bool first_members_in() const { return firsts_ended_ >= wanted_; }

  // Every chain anneals on from a member (chain k from the k-th best, round the population) to the
  // end of the budget; the tasks under way (those not in ended) end here.
  void carry_on(int32_t epoch, double p, const std::vector<std::size_t>& ended) {
    for (std::size_t k = 0; k < chains.size(); ++k)
      if (std::find(ended.begin(), ended.end(), k) == ended.end()) end_task(k);
    carrying_on_ = true;
    carried_from_ = epoch;
    std::vector<std::size_t> order(population_.size());
    for (std::size_t j = 0; j < order.size(); ++j) order[j] = j;
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
      return population_[a].fitness > population_[b].fitness;
    });
    for (std::size_t k = 0; k < chains.size(); ++k) {
      chain_task& task = tasks_[k];
      task.kind = task_kind::carry_on;
      task.begin = p;
      task.length = std::max(1.0 - p, 1e-9);
      task.held = false;
      restart_chain(*chains[k], population_[order[k % order.size()]].perm);
      sample_schedule(k, memetic_.apart_start_acceptance);
    }
  }

  double mean_member_distance() const {
    const int32_t n = context_.source_vertices;
    double sum = 0.0;
    int64_t pairs = 0;
    for (std::size_t a = 0; a < population_.size(); ++a)
      for (std::size_t b = a + 1; b < population_.size(); ++b) {
        sum += image_distance(population_[a].perm, population_[b].perm, n);
        ++pairs;
      }
    return pairs > 0 ? sum / static_cast<double>(pairs) : 0.0;
  }

  // The last share of the budget: every task ends here (its best taken in), and every chain
  // repairs the best alignment so far.
  void begin_final_repairs(double p) {
    for (std::size_t k = 0; k < chains.size(); ++k) end_task(k);
    gather_best();
    repairing_ = true;
    repaired_from_ = best();
    for (std::size_t k = 0; k < chains.size(); ++k) {
      chain_task& task = tasks_[k];
      task.kind = task_kind::repair;
      task.begin = p;
      task.length = 1.0 - p;
      task.held = false;
      restart_chain(*chains[k], repaired_from_);
    }
  }

  // Merges the chains' repairs since the last boundary: from the best chain's alignment on, each
  // further chain that improved on the common start and changed only proteins no merged chain
  // changed (onto H proteins none of them took) adds its changes; the merge is kept when it is
  // better than the best chain alone. Every chain goes on from the result.
  void merge_repairs() {
    const int32_t n = context_.source_vertices;
    const int32_t m = context_.target_vertices;
    delta_state start_state;
    delta_state_init(start_state, context_, repaired_from_);
    const float start_fitness = delta_state_fitness(start_state);
    std::vector<std::size_t> order(chains.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return chains[a]->current > chains[b]->current; });
    std::vector<int32_t> merged = chains[order.front()]->state.image;
    const float best_single = chains[order.front()]->current;
    std::vector<uint8_t> touched(static_cast<std::size_t>(n), 0);
    std::vector<int32_t> owner(static_cast<std::size_t>(m), -1);  // the G protein on each H protein in merged
    for (int32_t i = 0; i < n; ++i) {
      if (merged[static_cast<std::size_t>(i)] != repaired_from_[static_cast<std::size_t>(i)])
        touched[static_cast<std::size_t>(i)] = 1;
      owner[static_cast<std::size_t>(merged[static_cast<std::size_t>(i)])] = i;
    }
    bool grew = false;
    for (std::size_t r = 1; r < order.size(); ++r) {
      const annealer& chain = *chains[order[r]];
      if (!(chain.current > start_fitness)) break;
      const std::vector<int32_t>& image = chain.state.image;
      // The chain's changes, which must touch proteins of their own and land on H proteins that
      // merged leaves free or that the changed proteins themselves hold there.
      std::vector<int32_t> changed;
      bool separate = true;
      for (int32_t i = 0; i < n && separate; ++i) {
        if (image[static_cast<std::size_t>(i)] == repaired_from_[static_cast<std::size_t>(i)]) continue;
        if (touched[static_cast<std::size_t>(i)] != 0) separate = false;
        changed.push_back(i);
      }
      if (!separate || changed.empty()) continue;
      std::vector<uint8_t> mine(static_cast<std::size_t>(n), 0);
      for (int32_t i : changed) mine[static_cast<std::size_t>(i)] = 1;
      for (int32_t i : changed) {
        const int32_t h = image[static_cast<std::size_t>(i)];
        const int32_t holder = owner[static_cast<std::size_t>(h)];
        if (holder >= 0 && mine[static_cast<std::size_t>(holder)] == 0) separate = false;
      }
      if (!separate) continue;
      for (int32_t i : changed) owner[static_cast<std::size_t>(merged[static_cast<std::size_t>(i)])] = -1;
      for (int32_t i : changed) {
        merged[static_cast<std::size_t>(i)] = image[static_cast<std::size_t>(i)];
        owner[static_cast<std::size_t>(image[static_cast<std::size_t>(i)])] = i;
        touched[static_cast<std::size_t>(i)] = 1;
      }
      grew = true;
    }
    if (grew) {
      // The H proteins outside the image, after the images, in increasing order.
      merged.resize(static_cast<std::size_t>(n));
      for (int32_t h = 0; h < m; ++h)
        if (owner[static_cast<std::size_t>(h)] < 0) merged.push_back(h);
      delta_state merged_state;
      delta_state_init(merged_state, context_, merged);
      const float fitness = delta_state_fitness(merged_state);
      if (fitness > best_single) {
        offer_best(merged, fitness);
        ++counts.merges;
      } else {
        merged = chains[order.front()]->state.image;
      }
    }
    repaired_from_ = merged;
    for (auto& chain : chains) {
      if (chain->state.image != merged) annealer_reset(*chain, merged);
    }
  }

  const member& best_member() const {
    return *std::max_element(population_.begin(), population_.end(),
                             [](const member& x, const member& y) { return x.fitness < y.fitness; });
  }

  // Takes perm into the population: while it is not full, always; then in place of the most similar
  // member worse than it, unless a member equals it. Returns whether it was taken.
  bool take_in(const std::vector<int32_t>& perm, float fitness) {
    if (!std::isfinite(fitness)) return false;
    const int32_t n = context_.source_vertices;
    std::size_t nearest = population_.size();
    int32_t nearest_distance = std::numeric_limits<int32_t>::max();
    for (std::size_t j = 0; j < population_.size(); ++j) {
      const int32_t d = image_distance(perm, population_[j].perm, n);
      if (d == 0) return false;
      if (population_[j].fitness < fitness && d < nearest_distance) {
        nearest_distance = d;
        nearest = j;
      }
    }
    if (static_cast<int32_t>(population_.size()) < wanted_) {
      population_.push_back(member{perm, fitness});
      return true;
    }
    if (nearest == population_.size()) return false;
    population_[nearest] = member{perm, fitness};
    return true;
  }

  const memetic_settings& memetic_;
  std::vector<int32_t> start_;
  search_random rng_;
  int32_t wanted_ = 4;
  int32_t firsts_begun_ = 0;
  int32_t firsts_ended_ = 0;
  bool decided_ = false;      // whether the members share structure has been decided
  bool carrying_on_ = false;  // they do not: every chain anneals on in restart groups
  int32_t carried_from_ = 0;  // the epoch from which they do
  double first_length_ = 1.0;
  std::vector<chain_task> tasks_;
  std::vector<member> population_;
  bool repairing_ = false;              // the final repairs have begun
  std::vector<int32_t> repaired_from_;  // the alignment every chain started the epoch's repairs from
  std::unique_ptr<tensor_aux_space> space_;
  std::unique_ptr<permutation> parent_a_, parent_b_, child_;
};

}  // namespace

search_result memetic_search(const search_context& context, const std::vector<int32_t>& start,
                             const search_settings& settings, const memetic_settings& memetic, worker_pool& pool,
                             const search_hooks& hooks, memetic_counts* counts) {
  search_settings own = settings;
  own.rounds = 1;
  memetic_scheme scheme(context, own, memetic, start);
  search_result result = run_epochs(context, start, own, pool, hooks, scheme);
  scheme.describe_population();
  if (counts != nullptr) *counts = scheme.counts;
  return result;
}

}  // namespace zelka
