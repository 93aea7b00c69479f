// The islands' transport over MPI: the vote after the checks, the meetings that agree on the best
// alignment and hand it to every rank, and what they cost.
#pragma once

#include <cstdint>
#include <vector>

namespace zelka {

// MPI for the life of the object: initialised with funnelled threads (only the thread that made
// the object calls MPI; the search workers never do), finalised on destruction.
class island_mpi {
 public:
  island_mpi(int* argc, char*** argv);
  ~island_mpi();
  island_mpi(const island_mpi&) = delete;
  island_mpi& operator=(const island_mpi&) = delete;
};

// This process's place in the job: its rank in 0 .. size-1.
struct island_world {
  int rank = 0;
  int size = 1;
};
island_world island_world_get();

// The sizes of the networks a rank read, compared across the ranks at the vote.
struct island_shape {
  int64_t source_vertices = 0;
  int64_t source_edges = 0;
  int64_t target_vertices = 0;
  int64_t target_edges = 0;
};

// Outcome of the vote: whether every rank goes on, and otherwise who reports and with what status.
struct vote_outcome {
  bool go = true;          // every rank passed its checks
  int reporter = -1;       // without go: the lowest rank among those ending with the highest status
  int status = 0;          // without go: the status the job ends with (the highest one)
  bool same_shape = true;  // with go: every rank read networks of the same sizes
};

// The vote after every check that a rank makes alone (options, reading, the first generation):
// collective over all ranks, the first communication of the job. A rank that goes on passes
// stopping = false and its shape; a rank that stops (a refusal, a failed read, or --help) passes
// true and the status it would end with. Two reductions of a few bytes.
vote_outcome island_vote(bool stopping, int status, const island_shape& shape);

// One rank's contribution to a meeting.
struct meeting_offer {
  float fitness = 0.0f;                 // its best fitness (a NaN counts as the lowest)
  bool wants_stop = false;              // it would end the generations here
  bool stop_requested = false;          // it was asked to stop (its first SIGINT or SIGTERM)
  bool final_meeting = false;           // this is its last meeting, before its final files
  double elapsed = 0.0;                 // its seconds since its start
  double seconds_per_generation = 0.0;  // its mean time per generation so far (0: none yet)
  double mean_score = 0.0;              // the mean fitness of its ranked members
};

// What every rank knows after a meeting (each value the same on every rank but mean_score, which
// the reduction may round differently from rank to rank).
struct meeting_outcome {
  int winner = 0;                       // the rank of the best fitness; the lowest rank among equals
  float fitness = 0.0f;                 // that fitness (-infinity when every rank offered a NaN)
  bool stop = false;                    // some rank wants to stop
  bool stop_requested = false;          // some rank was asked to stop: every rank stops here
  bool final_meeting = false;           // it was some rank's last meeting
  double elapsed = 0.0;                 // the slowest rank's seconds since its start
  double seconds_per_generation = 0.0;  // the slowest rank's time per generation
  double mean_score = 0.0;              // the mean of the ranks' mean_score
};

// What the meetings cost this rank, summed over the meetings.
struct migration_cost {
  int64_t meetings = 0;
  // Bytes each rank takes part in per meeting: the reduced offer and the broadcast permutation
  // (4 |V(H)|), summed.
  int64_t bytes = 0;
  // Seconds in the reduction (this includes waiting for the slowest rank to arrive) and in the
  // broadcast of the permutation (the transfer proper).
  double reduce_seconds = 0.0;
  double broadcast_seconds = 0.0;
};

// One meeting, collective over all ranks: a reduction of every rank's offer (MAXLOC of the
// fitness with the lowest rank winning ties; the largest times; whether anyone wants to stop;
// the sum of the means) and a broadcast of the winner's permutation. permutation holds this rank's
// best permutation on entry (the same length on every rank) and the winner's on return. Adds the
// meeting's bytes and seconds to cost.
meeting_outcome island_meet(const meeting_offer& offer, std::vector<int32_t>& permutation,
                            migration_cost& cost);

// The ring: every rank sends permutation (the same length on every rank) to the next rank (rank + 1
// mod size) and returns the previous rank's. Collective; adds its bytes and seconds (as broadcast
// seconds) to cost.
std::vector<int32_t> island_ring_pass(const std::vector<int32_t>& permutation, migration_cost& cost);

// Every rank's values on rank 0, rank after rank (each rank gives the same number of values); an
// empty vector on the other ranks. Collective.
std::vector<double> island_gather(const std::vector<double>& values);

// The largest of every rank's value, on every rank. Collective.
double island_max(double value);

// Ends the whole job at once with status (MPI_Abort): the way out once the ranks have started to
// talk, so that a rank that fails never leaves the others waiting in a meeting.
[[noreturn]] void island_abort(int status);

}  // namespace zelka
