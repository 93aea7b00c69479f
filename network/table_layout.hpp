// The layouts of interaction tables read as edge lists: a plain list of two names per line, a
// comma-separated one, and the tab-separated tables of BioGRID and PSI-MITAB, recognised by their
// first line; where each line's two protein names (and its score) stand.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelka {

// Which names of a BioGRID table are the proteins: the official symbols (TP53), the systematic
// names (YAL001C; "-" for most human genes) or the Entrez Gene IDs (7157).
enum class biogrid_name { symbol, systematic, entrez };

// The reading choices of the command line for interaction tables.
struct table_options {
  // --min-score: of an edge list whose lines carry a score in their third column (STRING's
  // combined_score, 0 to 1000), only the lines scoring at least this much are read.
  std::optional<double> min_score;
  // --biogrid-names: the names of a BioGRID table (none given: official symbols).
  std::optional<biogrid_name> biogrid_names;
  // --experimental-system-type: of a BioGRID table, only the lines of this type ("physical" or
  // "genetic") are read.
  std::optional<std::string> experimental_system_type;
};

// The values the command line takes: a finite number for --min-score; "symbol", "systematic" or
// "entrez" for --biogrid-names; "physical" or "genetic" for --experimental-system-type (the two
// types BioGRID gives). None for anything else.
std::optional<double> min_score_parse(const char* text);
std::optional<biogrid_name> biogrid_name_parse(std::string_view text);
std::optional<std::string> experimental_system_type_parse(std::string_view text);
// The name of a biogrid_name value, as biogrid_name_parse takes it, and what the notes call it
// ("official symbols", "systematic names", "Entrez Gene IDs").
const char* biogrid_name_text(biogrid_name name);
const char* biogrid_name_description(biogrid_name name);
// Takes value for the option of that long name ("min-score", "biogrid-names" or
// "experimental-system-type") into options; false for a value it does not take (or another name).
bool table_option_take(std::string_view name, const char* value, table_options& options);

enum class table_layout {
  plain,    // two names per line split on white space, further words ignored
  csv,      // comma-separated values (a name may stand in double quotes), by the file's name
  biogrid,  // BioGRID TAB2 and TAB3: a header "#BioGRID Interaction ID<TAB>...", names by column
  mitab,    // PSI-MITAB 2.5 to 2.7: 15 or more tab-separated columns, interactors "db:accession"
};

// Where the fields of one layout stand (0-based columns of a tab-separated line).
struct table_columns {
  table_layout layout = table_layout::plain;
  std::size_t a = 0;  // the two proteins
  std::size_t b = 1;
  std::optional<std::size_t> system_type;  // biogrid: Experimental System Type
  std::size_t score = 2;                   // plain and csv: the column --min-score reads
};

// The layout that line 1 of a file (its line feed cut) opens, for a file whose format name (the
// name without .gz) is format_name: csv for ".csv"; biogrid for a first line starting "#BioGRID
// Interaction ID", with the name columns that names chooses; mitab for a first line that is a
// PSI-MITAB header ("#ID(s) interactor A", "#ID interactor A", "#unique id A", any case, the '#'
// optional); else
// plain. A plain layout whose first line names a column "combined_score" (STRING's
// protein.links.detailed files) reads its score there. An error text (why a BioGRID header cannot
// be read) when the header lacks a column the choices need.
struct layout_choice {
  table_columns columns;
  std::string error;
};
layout_choice table_layout_of(std::string_view format_name, std::string_view first_line,
                              const table_options& options);

// True for a data line of a PSI-MITAB file without its header: 15 or more tab-separated columns,
// the first two of the form "database:accession".
bool looks_like_mitab_line(std::string_view line);

// The protein a PSI-MITAB interactor column names: its first identifier ("uniprotkb:P49418|
// intact:EBI-1" gives uniprotkb:P49418) without its database prefix, and without double quotes
// around it (P49418); empty for "-", the missing interactor.
std::string_view mitab_accession(std::string_view column);

// When a table whose names match no protein of a network writes them with a database prefix
// ("uniprotkb:P12345") and the network does not (its first protein network_name), or the other way
// round, the second line of its refusal saying so; else "".
std::string database_prefix_hint(std::string_view table_name, std::string_view network_name);

// The tab-separated columns of line up to column last (empty columns kept; fewer when the line
// has fewer).
void split_tab_columns(std::string_view line, std::size_t last, std::vector<std::string_view>& columns);

}  // namespace zelka
