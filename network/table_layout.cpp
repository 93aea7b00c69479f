// Recognising the layout of an interaction table by its first line, and the columns it reads.
#include "network/table_layout.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "common/text_input.hpp"

namespace zelka {

namespace {

// The size test comes first because the subtraction would wrap for a text shorter than the suffix.
// The comparison is case-sensitive, so ".CSV" does not match ".csv".
bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string lowercase(std::string_view text) {
  std::string out(text);
  // Through unsigned char, because std::tolower is undefined for the negative values a plain char
  // can hold.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The column of a header named exactly name, or none.
std::optional<std::size_t> column_named(const std::vector<std::string_view>& header, std::string_view name) {
  // Blank header cells count as positions too, so k is the index a data line split at tabs uses.
  // The first of several equal names wins.
  for (std::size_t k = 0; k < header.size(); ++k)
    if (trim_space(header[k]) == name) return k;
  return std::nullopt;
}

bool is_mitab_header(std::string_view first_line) {
  std::string_view text = trim_space(first_line);
  if (text.starts_with('#')) text.remove_prefix(1);
  // Only the first cell decides. Without a tab, find gives npos and the whole line is that cell.
  const std::string head = lowercase(trim_space(text.substr(0, text.find('\t'))));
  return head == "id(s) interactor a" || head == "id interactor a" || head == "unique id a" ||
         head == "unique identifier for interactor a";
}

// "database:accession": a database name of letters, digits, blanks and "_./-" that starts with a
// letter, a colon, and an accession.
bool is_prefixed_identifier(std::string_view field) {
  const std::size_t colon = field.find(':');
  // Refuses ":P1" and "db:", where one side of the colon is empty. Only the first colon counts, so
  // an accession may hold more of them.
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= field.size()) return false;
  if (!std::isalpha(static_cast<unsigned char>(field[0]))) return false;
  for (const char c : field.substr(0, colon))
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '_' && c != '.' && c != '/' &&
        c != '-')
      return false;
  return true;
}

// Each biogrid_name with its value of --biogrid-names, what the notes call it, and the header's
// name of its columns (followed by "A" or "B").
struct biogrid_name_entry {
  biogrid_name name;
  const char* option;
  const char* description;
  const char* column_stem;
};
// The symbol entry stands first because entry_of falls back on it. Each stem keeps its trailing
// blank, since biogrid_layout appends just "A" or "B".
constexpr biogrid_name_entry biogrid_name_entries[] = {
    {biogrid_name::symbol, "symbol", "official symbols", "Official Symbol Interactor "},
    {biogrid_name::systematic, "systematic", "systematic names", "Systematic Name Interactor "},
    {biogrid_name::entrez, "entrez", "Entrez Gene IDs", "Entrez Gene Interactor "},
};

const biogrid_name_entry& entry_of(biogrid_name name) {
  for (const biogrid_name_entry& e : biogrid_name_entries)
    if (e.name == name) return e;
  return biogrid_name_entries[0];
}

layout_choice biogrid_layout(std::string_view first_line, const table_options& options) {
  std::vector<std::string_view> header;
  // With npos as the last column the split runs to the end of the header. The cells are views into
  // first_line, and dropping one character relies on the caller having matched the leading '#'.
  split_tab_columns(first_line.substr(1), std::string_view::npos, header);  // without the '#'
  layout_choice choice;
  choice.columns.layout = table_layout::biogrid;
  const char* stem = entry_of(options.biogrid_names.value_or(biogrid_name::symbol)).column_stem;
  const std::string a_name = std::string(stem) + "A";
  const std::string b_name = std::string(stem) + "B";
  const std::optional<std::size_t> a = column_named(header, a_name);
  const std::optional<std::size_t> b = column_named(header, b_name);
  if (!a || !b) {
    // When both columns are missing, the message names the A column. The error return leaves a and
    // b at their defaults, so error has to be checked before the columns are used.
    choice.error = "its header names no column \"" + (a ? b_name : a_name) + "\"";
    return choice;
  }
  choice.columns.a = *a;
  choice.columns.b = *b;
  // Looked up only when the option is given, so a table without this column can still be read
  // otherwise.
  if (options.experimental_system_type) {
    choice.columns.system_type = column_named(header, "Experimental System Type");
    if (!choice.columns.system_type)
      choice.error = "its header names no column \"Experimental System Type\" for --experimental-system-type";
  }
  return choice;
}

}  // namespace

std::optional<double> min_score_parse(const char* text) {
  // strtod skips leading white space by itself, so " 5" has to be refused here.
  if (text == nullptr || *text == '\0' || is_space(*text)) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // Parsing must stop at the terminator: "700x" stops at the x, and "abc" stops where it began.
  // The finite test refuses "inf" and "nan", and also "1e999", which overflows to infinity.
  if (*end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<biogrid_name> biogrid_name_parse(std::string_view text) {
  for (const biogrid_name_entry& e : biogrid_name_entries)
    if (text == e.option) return e.name;
  return std::nullopt;
}

const char* biogrid_name_text(biogrid_name name) { return entry_of(name).option; }

const char* biogrid_name_description(biogrid_name name) { return entry_of(name).description; }

std::optional<std::string> experimental_system_type_parse(std::string_view text) {
  if (text == "physical" || text == "genetic") return std::string(text);
  return std::nullopt;
}

std::string database_prefix_hint(std::string_view table_name, std::string_view network_name) {
  const bool table_prefixed = is_prefixed_identifier(table_name);
  const bool network_prefixed = is_prefixed_identifier(network_name);
  // One name from each side is the whole evidence. If both or neither have a prefix, the prefix
  // does not explain the mismatch.
  if (table_prefixed == network_prefixed) return "";
  std::string hint(table_prefixed ? "its names carry a database prefix ("
                                  : "the network's names carry a database prefix (");
  hint += table_prefixed ? table_name : network_name;
  hint += ") and the ";
  hint += table_prefixed ? "network's do not (" : "table's do not (";
  hint += table_prefixed ? network_name : table_name;
  hint += "): write both alike";
  return hint;
}

bool table_option_take(std::string_view name, const char* value, table_options& options) {
  if (name == "min-score") {
    // The result is stored before it is tested, so a refused value also clears one taken earlier.
    // The two options below work the same way.
    options.min_score = min_score_parse(value);
    return options.min_score.has_value();
  }
  if (name == "biogrid-names") {
    options.biogrid_names = biogrid_name_parse(value);
    return options.biogrid_names.has_value();
  }
  if (name == "experimental-system-type") {
    options.experimental_system_type = experimental_system_type_parse(value);
    return options.experimental_system_type.has_value();
  }
  return false;
}

void split_tab_columns(std::string_view line, std::size_t last, std::vector<std::string_view>& columns) {
  // Clearing first lets a caller pass the same vector for line after line. The views stay valid
  // only as long as the characters behind line.
  columns.clear();
  std::size_t pos = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', pos);
    columns.push_back(line.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
    // Tested after the push, so even an empty line gives one empty column. With last = 1,
    // "a<TAB>b<TAB>c" gives "a" and "b", and the rest is not scanned.
    if (tab == std::string_view::npos || columns.size() > last) return;
    // After a trailing tab pos equals the line's size, which substr accepts, giving the empty last
    // column.
    pos = tab + 1;
  }
}

bool looks_like_mitab_line(std::string_view line) {
  std::size_t tabs = 0;
  for (const char c : line) tabs += c == '\t' ? 1 : 0;
  // 14 tabs separate 15 columns. Passing this test also guarantees that both searches below find a
  // tab.
  if (tabs < 14) return false;
  const std::size_t first_tab = line.find('\t');
  const std::size_t second_tab = line.find('\t', first_tab + 1);
  return is_prefixed_identifier(trim_space(line.substr(0, first_tab))) &&
         is_prefixed_identifier(trim_space(line.substr(first_tab + 1, second_tab - first_tab - 1)));
}

std::string_view mitab_accession(std::string_view column) {
  std::string_view id = trim_space(column.substr(0, column.find('|')));
  if (id == "-") return {};
  // The prefix goes before the quotes: db:"X:1" becomes "X:1" in quotes and then X:1. Cutting at
  // the first colon keeps the one inside the accession.
  if (is_prefixed_identifier(id)) id.remove_prefix(id.find(':') + 1);
  // A lone quote is both front and back, and the size test leaves it as it is.
  if (id.size() >= 2 && id.front() == '"' && id.back() == '"') id = id.substr(1, id.size() - 2);
  return id;
}

layout_choice table_layout_of(std::string_view format_name, std::string_view first_line,
                              const table_options& options) {
  layout_choice choice;
  // The file name is asked before the content, so a ".csv" file is read as csv even if its first
  // line is a BioGRID or PSI-MITAB header.
  if (ends_with(format_name, ".csv")) {
    choice.columns.layout = table_layout::csv;
    return choice;
  }
  if (first_line.starts_with("#BioGRID Interaction ID")) return biogrid_layout(first_line, options);
  if (is_mitab_header(first_line)) {
    choice.columns.layout = table_layout::mitab;
    return choice;
  }
  // STRING's detailed links name their columns; combined_score is the last of ten.
  std::size_t pos = 0;
  // Here k counts words split on white space, not tabs. In "protein1 protein2 combined_score" the
  // score is word 2, and as the last of ten words it is 9.
  for (std::size_t k = 0; pos < first_line.size(); ++k) {
    while (pos < first_line.size() && is_space(first_line[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < first_line.size() && !is_space(first_line[pos])) ++pos;
    // Words 0 and 1 are the two names, so a match there is ignored. Without a match score keeps
    // its default of 2.
    if (first_line.substr(start, pos - start) == "combined_score" && k >= 2) choice.columns.score = k;
  }
  return choice;
}

}  // namespace zelka
