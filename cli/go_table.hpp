// zelka-go-table: a node similarity table of shared GO terms, for --similarity.
#pragma once

namespace zelka {

// Reads -G, -H and --go (and --no-iea, --skip-header), prints one "G-name<TAB>H-name<TAB>Jaccard"
// line per pair of a G and an H protein sharing a GO term on standard output, and returns the exit
// status (0, or 1 after a message on standard error).
int zelka_go_table_main(int argc, char** argv);

}  // namespace zelka
