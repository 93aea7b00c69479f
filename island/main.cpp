// The zelka-mpi executable: one rank of an island search (start it with mpirun or srun).
#include "island/island.hpp"

int main(int argc, char** argv) { return zelka::island_main(argc, argv); }
