// zelka-mpi: one rank's part of an island search. Every rank runs the whole configured search
// as zelka would, with its own seed; the ranks meet now and then to agree on the best alignment,
// which every island then takes in; rank 0 alone writes.
#pragma once

namespace zelka {

// The entry point of zelka-mpi, on every rank of the job: MPI up, the options of zelka plus
// --migrate SECONDS and --migrate-generations N, then one island run. Returns the exit status:
// 0 after a completed run (or --help, --version); 1 for a refusal or a failure on any rank, whose
// message is printed once (by the lowest failing rank before the ranks have started to talk;
// after that the failing rank prints it and ends the whole job through MPI_Abort).
int island_main(int argc, char** argv);

}  // namespace zelka
