// Repair of lost interactions: regions grown from a lost interaction, annealed alone, kept when the
// fitness does not fall.
#include "search/repair.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelka {

namespace {

// The region of one repair, grown from the lost interaction (x, y) into flags and list.
class region_builder {
 public:
  // flag_ is indexed by G vertex and votes_ by H vertex. Both are all zero before the first build,
  // and later builds undo only the entries they touched. The state is held by reference, so it
  // must outlive the builder.
  explicit region_builder(const delta_state& s)
      : s_(s),
        flag_(static_cast<std::size_t>(s.context->source_vertices), 0),
        votes_(static_cast<std::size_t>(s.context->target_vertices), 0) {}

  // Lists the two ends first, then their candidates, then neighbours, so a well-connected end
  // cannot fill the region before the candidates get their room. The returned list and flags() are
  // the builder's own storage, overwritten by the next build.
  const std::vector<int32_t>& build(int32_t x, int32_t y, const repair_settings& settings) {
    clear();
    const auto cap = static_cast<std::size_t>(std::max(2, settings.max_region));
    add(x);
    add(y);
    candidates_of(x, cap);
    candidates_of(y, cap);
    const pair_index& index = *s_.context->index;
    std::size_t from = 0;
    // Each step expands one layer, list_[from, to). The first layer holds the candidates as well
    // as x and y, so the candidates' neighbours join too.
    for (int32_t step = 0; step < settings.depth && list_.size() < cap; ++step) {
      const std::size_t to = list_.size();
      for (std::size_t k = from; k < to && list_.size() < cap; ++k) {
        const int32_t u = list_[k];
        for (int32_t e = index.source_offsets[u]; e < index.source_offsets[u + 1] && list_.size() < cap; ++e)
          add(index.source_neighbours[static_cast<std::size_t>(e)]);
      }
      from = to;
    }
    return list_;
  }

  const uint8_t* flags() const { return flag_.data(); }

 private:
  void add(int32_t u) {
    if (flag_[static_cast<std::size_t>(u)] != 0) return;
    flag_[static_cast<std::size_t>(u)] = 1;
    list_.push_back(u);
  }
  void clear() {
    // Only listed vertices can have a flag set, so clearing costs the size of the last region, not
    // of G.
    for (int32_t u : list_) flag_[static_cast<std::size_t>(u)] = 0;
    list_.clear();
  }

  // The G vertices on the H vertices that could be u's true image: those next to the images of
  // two or more of u's G neighbours (of one, when u has one), most votes first.
  void candidates_of(int32_t u, std::size_t cap) {
    const pair_index& index = *s_.context->index;
    const int32_t n = s_.context->source_vertices;
    touched_.clear();
    const int32_t degree = index.source_offsets[u + 1] - index.source_offsets[u];
    for (int32_t e = index.source_offsets[u]; e < index.source_offsets[u + 1]; ++e) {
      // Each neighbour of u votes for the H vertices next to its own image; the first vote for h
      // also records it in touched_.
      const int32_t z = s_.image[static_cast<std::size_t>(index.source_neighbours[static_cast<std::size_t>(e)])];
      for (int32_t f = index.offsets[z]; f < index.offsets[z + 1]; ++f) {
        const int32_t h = index.neighbours[static_cast<std::size_t>(f)];
        if (votes_[static_cast<std::size_t>(h)]++ == 0) touched_.push_back(h);
      }
    }
    const int32_t least = degree >= 2 ? 2 : 1;
    ranked_.clear();
    for (int32_t h : touched_) {
      const int32_t v = votes_[static_cast<std::size_t>(h)];
      // Reset before the filter below, so that rejected vertices also leave votes_ at zero for the
      // next call.
      votes_[static_cast<std::size_t>(h)] = 0;
      const int32_t p = s_.position[static_cast<std::size_t>(h)];
      if (v >= least && p < n && h != s_.image[static_cast<std::size_t>(u)]) ranked_.emplace_back(v, p);
    }
    // Ties go to the lower G vertex, which makes the order independent of how the votes came in.
    std::sort(ranked_.begin(), ranked_.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    // At most half the region's room goes to one end's candidates.
    const std::size_t room = list_.size() + cap / 2;
    // With cap 48 and only x and y listed, x's candidates stop at 26 vertices; y's may then go on
    // to min(48, 50) = 48. Candidates already listed take up no room.
    for (const auto& [v, p] : ranked_) {
      if (list_.size() >= std::min(cap, room)) break;
      add(p);
    }
  }

  const delta_state& s_;
  std::vector<uint8_t> flag_;
  std::vector<int32_t> list_;
  std::vector<int32_t> votes_;
  std::vector<int32_t> touched_;
  std::vector<std::pair<int32_t, int32_t>> ranked_;
};

}  // namespace

std::vector<std::pair<int32_t, int32_t>> delta_state_lost_edges(const delta_state& state) {
  const search_context& cx = *state.context;
  const pair_index& index = *cx.index;
  std::vector<std::pair<int32_t, int32_t>> lost;
  for (int32_t x = 0; x < cx.source_vertices; ++x) {
    const int32_t a = state.image[static_cast<std::size_t>(x)];
    for (int32_t e = index.source_offsets[x]; e < index.source_offsets[x + 1]; ++e) {
      const int32_t y = index.source_neighbours[static_cast<std::size_t>(e)];
      // Each interaction is met from both ends; this keeps the one with x < y and drops
      // self-loops.
      if (y <= x) continue;
      if (!target_adjacent(cx.adjacency, a, state.image[static_cast<std::size_t>(y)])) lost.emplace_back(x, y);
    }
  }
  return lost;
}

repair_counts repair_run(annealer& chain, const repair_settings& settings, int64_t moves,
                         std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* stop) {
  using clock = std::chrono::steady_clock;
  repair_counts counts;
  const search_context& cx = *chain.state.context;
  if (cx.source_vertices < 2 || !chain.picker.any) return counts;
  region_builder builder(chain.state);
  // Put back after every region and on return, because the restricted picker points into builder's
  // vectors, which end with this call.
  const move_picker whole = chain.picker;
  std::vector<int32_t> before;
  for (;;) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) break;
    // With a move budget the deadline is not looked at.
    if (moves > 0 ? counts.moves >= moves : clock::now() >= deadline) break;
    const std::vector<std::pair<int32_t, int32_t>> lost = delta_state_lost_edges(chain.state);
    if (lost.empty()) break;
    const auto [x, y] = lost[static_cast<std::size_t>(chain.rng.below(static_cast<int32_t>(lost.size())))];
    const std::vector<int32_t>& region = builder.build(x, y, settings);
    chain.picker.movable = region.data();
    chain.picker.movable_flag = builder.flags();
    chain.picker.movable_count = static_cast<int32_t>(region.size());
    // Sampled after the picker is restricted, so the temperatures fit the losses of this region's
    // moves rather than those of the whole alignment.
    const std::vector<double> losses = sample_losses(chain.state, chain.picker, chain.rng, settings.samples);
    double t0 = temperature_for_acceptance(losses, settings.start_acceptance);
    double t1 = temperature_for_acceptance(losses, settings.end_acceptance);
    // The negated tests also catch NaN. With no usable temperature, t0 becomes 1e-6 and t1 1e-9.
    if (!(t0 > 0.0)) t0 = 1e-6;
    if (!(t1 > 0.0) || t1 > t0) t1 = t0 * 1e-3;
    const float start_fitness = chain.current;
    const float best_before = chain.best_fitness;
    before = chain.state.image;
    int64_t length = settings.region_moves;
    // The last region is cut to the budget: 50000 moves with region_moves 20000 run as 20000,
    // 20000 and 10000.
    if (moves > 0) length = std::min(length, moves - counts.moves);
    // No deadline is passed on, so a region started just before it still runs its full length
    // unless stop ends it.
    const anneal_counts done = annealer_run(chain, t0, t1, length, clock::time_point::max(), stop);
    chain.picker = whole;
    counts.moves += done.moves;
    ++counts.regions;
    // Tested before the fall in fitness, since a run may pass through a new best and still end
    // below its start; undoing it would lose that gain.
    if (chain.best_fitness > best_before) {
      // The region reached a new best on the way: continue from it.
      if (chain.current < chain.best_fitness) annealer_reset(chain, annealer_best_permutation(chain));
    } else if (chain.current < start_fitness) {
      // Only a strictly lower fitness is undone. An equal one stays, so the alignment can drift
      // between placements of the same fitness.
      annealer_reset(chain, before);
      continue;
    }
    ++counts.kept;
    if (chain.current > start_fitness) ++counts.improved;
    // A run without moves brings the move budget no nearer, so going on could loop without end.
    if (done.moves == 0) break;
  }
  chain.picker = whole;
  return counts;
}

}  // namespace zelka
