// The islands' transport over MPI.
#include "island/transport.hpp"

#include <mpi.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace zelka {

namespace {

// A meeting offer as it travels: plain bytes, combined by meeting_combine.
struct packed_offer {
  float fitness;
  int32_t rank;
  int32_t stop;
  int32_t requests;  // bit 0: a stop was requested; bit 1: a rank's last meeting
  double elapsed;
  double seconds_per_generation;
  double mean_sum;
};
static_assert(std::is_trivially_copyable_v<packed_offer>);

// The reduction of two offers: the better fitness (the lower rank among equals), the larger times,
// either stop (and stop request), the sum of the means. Commutative and, but for the sum, associative.
void meeting_combine(void* in, void* inout, int* length, MPI_Datatype*) {
  const auto* a = static_cast<const packed_offer*>(in);
  auto* b = static_cast<packed_offer*>(inout);
  for (int k = 0; k < *length; ++k) {
    if (a[k].fitness > b[k].fitness || (a[k].fitness == b[k].fitness && a[k].rank < b[k].rank)) {
      b[k].fitness = a[k].fitness;
      b[k].rank = a[k].rank;
    }
    b[k].stop = b[k].stop | a[k].stop;
    b[k].requests = b[k].requests | a[k].requests;
    b[k].elapsed = std::max(a[k].elapsed, b[k].elapsed);
    b[k].seconds_per_generation = std::max(a[k].seconds_per_generation, b[k].seconds_per_generation);
    b[k].mean_sum += a[k].mean_sum;
  }
}

// The datatype and operation of the meetings, made once and kept until MPI_Finalize.
struct meeting_types {
  MPI_Datatype type;
  MPI_Op op;
  meeting_types() {
    MPI_Type_contiguous(static_cast<int>(sizeof(packed_offer)), MPI_BYTE, &type);
    MPI_Type_commit(&type);
    MPI_Op_create(&meeting_combine, 1, &op);
  }
};
meeting_types& meeting_types_get() {
  static meeting_types types;
  return types;
}

using meet_clock = std::chrono::steady_clock;
double seconds_between(meet_clock::time_point a, meet_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

island_mpi::island_mpi(int* argc, char*** argv) {
  int provided = 0;
  MPI_Init_thread(argc, argv, MPI_THREAD_FUNNELED, &provided);
}

island_mpi::~island_mpi() { MPI_Finalize(); }

island_world island_world_get() {
  island_world w;
  MPI_Comm_rank(MPI_COMM_WORLD, &w.rank);
  MPI_Comm_size(MPI_COMM_WORLD, &w.size);
  return w;
}

vote_outcome island_vote(bool stopping, int status, const island_shape& shape) {
  const island_world w = island_world_get();
  // MINLOC over (value, rank): a rank that goes on offers 1, a stopping one minus its status, so
  // the minimum is the highest status and, among equals, the lowest rank.
  struct {
    int value;
    int rank;
  } mine{stopping ? -status : 1, w.rank}, least{};
  MPI_Allreduce(&mine, &least, 1, MPI_2INT, MPI_MINLOC, MPI_COMM_WORLD);

  // The smallest and (negated) largest of each size over the ranks that go on.
  constexpr int64_t neutral = std::numeric_limits<int64_t>::max();
  const std::array<int64_t, 4> sizes = {shape.source_vertices, shape.source_edges, shape.target_vertices,
                                        shape.target_edges};
  std::array<int64_t, 8> extremes{};
  for (std::size_t k = 0; k < 4; ++k) {
    extremes[k] = stopping ? neutral : sizes[k];
    extremes[k + 4] = stopping ? neutral : -sizes[k];
  }
  std::array<int64_t, 8> reduced{};
  MPI_Allreduce(extremes.data(), reduced.data(), 8, MPI_INT64_T, MPI_MIN, MPI_COMM_WORLD);

  vote_outcome outcome;
  outcome.go = least.value == 1;
  if (!outcome.go) {
    outcome.reporter = least.rank;
    outcome.status = -least.value;
  }
  for (std::size_t k = 0; k < 4; ++k)
    if (reduced[k] != -reduced[k + 4]) outcome.same_shape = false;
  return outcome;
}

meeting_outcome island_meet(const meeting_offer& offer, std::vector<int32_t>& permutation,
                            migration_cost& cost) {
  const island_world w = island_world_get();
  const meeting_types& types = meeting_types_get();
  packed_offer mine{};
  mine.fitness = std::isnan(offer.fitness) ? -std::numeric_limits<float>::infinity() : offer.fitness;
  mine.rank = w.rank;
  mine.stop = offer.wants_stop ? 1 : 0;
  mine.requests = (offer.stop_requested ? 1 : 0) | (offer.final_meeting ? 2 : 0);
  mine.elapsed = offer.elapsed;
  mine.seconds_per_generation = offer.seconds_per_generation;
  mine.mean_sum = offer.mean_score;
  packed_offer agreed{};

  const meet_clock::time_point start = meet_clock::now();
  MPI_Allreduce(&mine, &agreed, 1, types.type, types.op, MPI_COMM_WORLD);
  const meet_clock::time_point reduced = meet_clock::now();
  MPI_Bcast(permutation.data(), static_cast<int>(permutation.size()), MPI_INT32_T, agreed.rank,
            MPI_COMM_WORLD);
  const meet_clock::time_point sent = meet_clock::now();

  cost.meetings += 1;
  cost.bytes += static_cast<int64_t>(sizeof(packed_offer) + permutation.size() * sizeof(int32_t));
  cost.reduce_seconds += seconds_between(start, reduced);
  cost.broadcast_seconds += seconds_between(reduced, sent);

  meeting_outcome outcome;
  outcome.winner = agreed.rank;
  outcome.fitness = agreed.fitness;
  outcome.stop = agreed.stop != 0;
  outcome.stop_requested = (agreed.requests & 1) != 0;
  outcome.final_meeting = (agreed.requests & 2) != 0;
  outcome.elapsed = agreed.elapsed;
  outcome.seconds_per_generation = agreed.seconds_per_generation;
  outcome.mean_score = agreed.mean_sum / static_cast<double>(w.size);
  return outcome;
}

std::vector<int32_t> island_ring_pass(const std::vector<int32_t>& permutation, migration_cost& cost) {
  const island_world w = island_world_get();
  std::vector<int32_t> received(permutation.size());
  const int count = static_cast<int>(permutation.size());
  const meet_clock::time_point start = meet_clock::now();
  MPI_Sendrecv(permutation.data(), count, MPI_INT32_T, (w.rank + 1) % w.size, 7, received.data(), count,
               MPI_INT32_T, (w.rank + w.size - 1) % w.size, 7, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  cost.bytes += static_cast<int64_t>(permutation.size() * sizeof(int32_t));
  cost.broadcast_seconds += seconds_between(start, meet_clock::now());
  return received;
}

std::vector<double> island_gather(const std::vector<double>& values) {
  const island_world w = island_world_get();
  std::vector<double> all(w.rank == 0 ? static_cast<std::size_t>(w.size) * values.size() : 0);
  const int count = static_cast<int>(values.size());
  MPI_Gather(values.data(), count, MPI_DOUBLE, all.data(), count, MPI_DOUBLE, 0, MPI_COMM_WORLD);
  return all;
}

double island_max(double value) {
  double largest = value;
  MPI_Allreduce(&value, &largest, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
  return largest;
}

void island_abort(int status) {
  MPI_Abort(MPI_COMM_WORLD, status);
  std::_Exit(status);  // not reached: MPI_Abort ends the process
}

}  // namespace zelka
