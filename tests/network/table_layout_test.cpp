// Interaction tables as the databases ship them, read by graph_read: STRING with a score cut,
// BioGRID TAB3 by its header, PSI-MITAB 2.5 and 2.7 without database prefixes, CSV with quoted
// commas; and the pieces that recognise them.
#include "network/table_layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/readers.hpp"
#include "support/download_samples.hpp"
#include "support/gzip.hpp"
#include "support/support.hpp"

using namespace zelka;

namespace {

// Holds what a test can see of one read: the captured output with its status, the graph and the
// notes. The tests expect status -1 from a read that returned and 1 from a refused one; g stays
// null unless graph_read came back with a graph, so check the status before following it.
struct read_outcome {
  zt::captured c;
  std::unique_ptr<graph> g;
  std::vector<std::string> notes;
};

// Takes options by value, so pointing its notes at r.notes changes nothing in the caller's copy.
// That pointer is needed only while graph_read runs.
read_outcome read_with(const std::string& path, graph_read_options options) {
  read_outcome r;
  options.notes = &r.notes;
  r.c = zt::capture([&] { r.g = graph_read(path, options); });
  return r;
}

// The order is that of the vertex numbers, so comparing the result with a list checks the
// numbering as well as the set of names.
std::vector<std::string> names_of(const graph& g) {
  std::vector<std::string> names;
  for (const auto& v : g.vertex_by_number) names.push_back(v->name);
  return names;
}

// One download and what reading it must give. The content is written to a fresh directory under
// the file name, read with the options, and compared with the names, the edge count and the notes.
struct layout_case {
  const char* what;
  // The name matters as well as the content: under net.csv the line "a b" is refused for having no
  // comma, while under pairs.txt the same line is read as two names.
  const char* file;
  std::string content;
  graph_read_options options;
  std::vector<std::string> names;  // by number
  // Counted after merging, so a pair that is listed twice adds one edge and a self-interaction
  // adds none.
  int edges;
  std::vector<std::string> notes;  // %s: the path
};

// GoogleTest finds this overload by argument-dependent lookup and shows the description when a
// case fails; without it the parameter would be printed as raw bytes.
void PrintTo(const layout_case& c, std::ostream* os) { *os << c.what; }

// Callers brace table_options in the order score cut, BioGRID names, experimental system type.
// Thus {400.0, {}, {}} sets just the cut, and {{}, biogrid_name::entrez, {}} just the choice of
// names.
graph_read_options with_tables(table_options tables, bool skip_header = false) {
  graph_read_options options;
  options.tables = std::move(tables);
  options.skip_header = skip_header;
  return options;
}

const std::string mitab_note =
    "%s: a PSI-MITAB table; its proteins are the identifiers of columns 1 and 2 without their database "
    "prefix "
    "(uniprotkb:P49418 is read as P49418).";
// Shared by the four PSI-MITAB cases, so versions 2.5 and 2.7, a header without its #, and no
// header at all must give the same proteins with the same numbers.
const std::vector<std::string> mitab_names = {"P49418", "O43426", "Q05193", "P62993", "EBI-7121639"};
// The order counts, since the lists are compared whole: first what the table was recognised as,
// then the lines left out, then the merged interactions.
const std::vector<std::string> mitab_notes = {
    mitab_note, "%s: 1 line names no protein in column 1 or 2 (a \"-\"); it is left out.",
    "%s: 1 repeated interactions and 0 self-interactions ignored."};
// In order of vertex number. With a cut at 400 the last name is gone, because a protein becomes a
// vertex only through a line that is kept.
const std::vector<std::string> string_names = {"4932.YAL001C", "4932.YBR160W", "4932.YGR218W", "4932.YDL140C",
                                               "4932.YOR123C"};

// The parameterised cases run under the suite name Downloads/TableLayout, so the plain TEST cases
// named TableLayout further down do not clash with this fixture class.
class TableLayout : public testing::TestWithParam<layout_case> {};

TEST_P(TableLayout, ReadsTheProteinsOfEachLineWithANoteOfWhatItLeftOut) {
  const layout_case& c = GetParam();
  zt::temp_dir dir;
  const std::string path = (dir / c.file).string();
  zt::write_file(path, c.content);
  const read_outcome r = read_with(path, c.options);
  // An assertion rather than an expectation, because the lines below dereference r.g, which is
  // null when the read was refused.
  ASSERT_EQ(r.c.status, -1) << r.c.err;
  // With a notes list supplied, the remarks must go there and nothing may reach standard output or
  // standard error.
  EXPECT_EQ(r.c.out + r.c.err, "");
  EXPECT_EQ(names_of(*r.g), c.names);
  EXPECT_EQ(r.g->edge_count, c.edges);
  std::vector<std::string> notes;
  // Puts the path of this run's temporary directory in place of the first %s, which is why the
  // expected notes can be written as constants. Skipping 2 characters drops the placeholder
  // itself; a note without one is taken as it stands.
  for (const std::string& note : c.notes) {
    const std::size_t at = note.find("%s");
    notes.push_back(at == std::string::npos ? note : note.substr(0, at) + path + note.substr(at + 2));
  }
  // Comparing the whole vector also catches an extra note, a missing one, or two in the wrong
  // order.
  EXPECT_EQ(r.notes, notes);
}

// The numbers of a case must add up. STRING gives 6 edges and 6 repeats, 12 lines; a cut at 400
// drops 4 and leaves 4 + 4, a cut at 700 drops 6 and leaves 3 + 3. BioGRID's 7 lines are 5 edges,
// 1 repeat and 1 self-interaction, or 4 edges once a line is left out. In the detailed table a-b
// has 990 in the column before last but 200 in the last, so a cut at 900 must keep b-c alone. When
// a cut applies, the skipped header gets no note of its own.
INSTANTIATE_TEST_SUITE_P(
    Downloads, TableLayout,
    testing::Values(
        layout_case{"STRING links with their header skipped",
                    "links.txt",
                    zt::string_links(),
                    with_tables({}, true),
                    string_names,
                    6,
                    {"%s: the first line (protein1 protein2) looks like a header; it is skipped.",
                     "%s: 6 repeated interactions and 0 self-interactions ignored."}},
        layout_case{"STRING links cut at 400",
                    "links.txt",
                    zt::string_links(),
                    with_tables({400.0, {}, {}}, true),
                    {"4932.YAL001C", "4932.YBR160W", "4932.YGR218W", "4932.YDL140C"},
                    4,
                    {"%s: 4 lines scoring below 400 are left out (--min-score).",
                     "%s: 4 repeated interactions and 0 self-interactions ignored."}},
        layout_case{"STRING links cut at 700, gzip-compressed",
                    "links.txt.gz",
                    zt::gzip_of(zt::string_links()),
                    with_tables({700.0, {}, {}}, true),
                    {"4932.YAL001C", "4932.YBR160W", "4932.YGR218W", "4932.YDL140C"},
                    3,
                    {"%s: 6 lines scoring below 700 are left out (--min-score).",
                     "%s: 3 repeated interactions and 0 self-interactions ignored."}},
        layout_case{"STRING's detailed links cut by their last column",
                    "detailed.txt",
                    "protein1 protein2 neighborhood fusion cooccurence coexpression experimental database "
                    "textmining combined_score\na b 0 0 0 0 0 0 990 200\nb c 0 0 0 0 0 0 100 950\n",
                    with_tables({900.0, {}, {}}, true),
                    {"b", "c"},
                    1,
                    {"%s: 1 line scoring below 900 is left out (--min-score)."}},
        layout_case{"an edge list of two names is read whole with --min-score",
                    "pairs.txt",
                    "a b\nb c\n",
                    with_tables({700.0, {}, {}}),
                    {"a", "b", "c"},
                    2,
                    {"%s: no score in column 3; --min-score does not apply."}},
        layout_case{"BioGRID TAB3 by official symbols",
                    "yeast.tab3.txt",
                    zt::biogrid_tab3(),
                    {},
                    {"CDC73", "CDC33", "RTF1", "PAF1", "CTR9", "LEO1", "CDC28", "CCNB1"},
                    5,
                    {"%s: a BioGRID table; its proteins are the official symbols of columns 8 and 9.",
                     "%s: 1 repeated interactions and 1 self-interactions ignored."}},
        layout_case{"BioGRID TAB3, physical interactions only",
                    "yeast.tab3.txt",
                    zt::biogrid_tab3(),
                    with_tables({{}, {}, std::string("physical")}),
                    {"CDC73", "CDC33", "RTF1", "PAF1", "CTR9", "CDC28", "CCNB1"},
                    4,
                    {"%s: a BioGRID table; its proteins are the official symbols of columns 8 and 9.",
                     "%s: 1 line of an experimental system type other than physical is left out "
                     "(--experimental-system-type).",
                     "%s: 1 repeated interactions and 1 self-interactions ignored."}},
        layout_case{"BioGRID TAB3 by systematic names",
                    "yeast.tab3.txt",
                    zt::biogrid_tab3(),
                    with_tables({{}, biogrid_name::systematic, {}}),
                    {"YLR418C", "YOL139C", "YGL244W", "YBR279W", "YOL145C", "YOR123C"},
                    4,
                    {"%s: a BioGRID table; its proteins are the systematic names of columns 6 and 7.",
                     "%s: 1 line names no protein in column 6 or 7 (a \"-\"); it is left out.",
                     "%s: 1 repeated interactions and 1 self-interactions ignored."}},
        layout_case{"BioGRID TAB3 by Entrez Gene IDs",
                    "yeast.tab3.txt",
                    zt::biogrid_tab3(),
                    with_tables({{}, biogrid_name::entrez, {}}),
                    {"851322", "854029", "852626", "852576", "854022", "854290", "852457", "891"},
                    5,
                    {"%s: a BioGRID table; its proteins are the Entrez Gene IDs of columns 2 and 3.",
                     "%s: 1 repeated interactions and 1 self-interactions ignored."}},
        layout_case{"PSI-MITAB 2.5", "intact.txt", zt::intact_mitab(false), {}, mitab_names, 4, mitab_notes},
        layout_case{
            "PSI-MITAB 2.7", "intact.mitab27.txt", zt::intact_mitab(true), {}, mitab_names, 4, mitab_notes},
        layout_case{"PSI-MITAB with a header not marked by #",
                    "intact.txt",
                    zt::intact_mitab(false).substr(1),
                    {},
                    mitab_names,
                    4,
                    mitab_notes},
        layout_case{"PSI-MITAB without its header",
                    "intact.txt",
                    zt::intact_mitab(false, false),
                    {},
                    mitab_names,
                    4,
                    mitab_notes},
        layout_case{"a CSV network with quoted commas and its header skipped",
                    "net.csv",
                    zt::quoted_csv(),
                    with_tables({}, true),
                    {"ADE5,7", "CDC28", "CLN2", "ADE6"},
                    4,
                    {"%s: the first line (protein_a protein_b) looks like a header; it is skipped."}},
        layout_case{
            "a CSV network read with its header",
            "net.csv.gz",
            zt::gzip_of(zt::quoted_csv()),
            {},
            {"protein_a", "protein_b", "ADE5,7", "CDC28", "CLN2", "ADE6"},
            5,
            {"%s: the first line (protein_a protein_b) looks like a header; use --skip-header to skip it."}}),
    [](const testing::TestParamInfo<layout_case>& info) { return "case" + std::to_string(info.index); });

// Compares two routes to one network: the reader's own cut on the full table, and a plain read of
// a table from which the low lines were removed beforehand. This catches a cut applied too late,
// after dropped lines have already numbered a vertex or claimed an edge.
TEST(MinScore, KeepsExactlyTheNetworkOfTheLinesAFilterWouldKeep) {
  zt::temp_dir dir;
  zt::write_file(dir / "links.txt", zt::string_links());
  for (const int cut : {0, 188, 400, 412, 700, 901, 1000}) {
    SCOPED_TRACE(cut);
    // Rewritten in each round, so the filtered file matches the current cut; links.txt stays the
    // same throughout.
    zt::write_file(dir / "kept.txt", zt::string_links_above(cut));
    const read_outcome cut_here = read_with((dir / "links.txt").string(), with_tables({cut, {}, {}}, true));
    const read_outcome filtered = read_with((dir / "kept.txt").string(), {});
    ASSERT_EQ(cut_here.c.status, -1) << cut_here.c.err;
    EXPECT_EQ(names_of(*cut_here.g), names_of(*filtered.g));
    // Must stop the test on a difference, since the loop below indexes both edge lists with the
    // filtered count.
    ASSERT_EQ(cut_here.g->edge_count, filtered.g->edge_count);
    for (int32_t k = 0; k < filtered.g->edge_count; ++k) {
      // Edges are compared index by index, so their order and the order of their two ends have to
      // agree too.
      EXPECT_EQ(cut_here.g->edges[k].u, filtered.g->edges[k].u);
      EXPECT_EQ(cut_here.g->edges[k].v, filtered.g->edges[k].v);
    }
  }
}

// How a table that cannot be read as its layout is refused.
TEST(TableLayout, RefusesLinesItCannotReadWithTheLineAndTheFix) {
  const std::string reading = "Error reading network file: %s\n";
  const struct {
    const char* file;
    std::string content;
    table_options tables;
    // False in each case below, so the STRING header in the first one is met as data and the
    // message ends by pointing to --skip-header.
    bool skip_header;
    std::string reason;
  } cases[] = {
      {"links.txt",
       zt::string_links(),
       {700.0, {}, {}},
       false,
       "line 1 (protein1 protein2 combined_score) holds no score in column 3 for --min-score; it looks like "
       "a "
       "header, which --skip-header skips"},
      {"links.txt",
       "a b 900\nb c high\n",
       {700.0, {}, {}},
       false,
       "line 2 (b c high) holds no score in column 3 for --min-score"},
      {"links.txt",
       "a b 900\nb c\n",
       {700.0, {}, {}},
       false,
       "line 2 (b c) holds no score in column 3 for --min-score"},
      {"net.csv",
       "a,b\n\"c,d\n",
       {},
       false,
       "line 2 (\"c,d) holds a double quote that is not closed, or text after a closing quote"},
      {"net.csv",
       "a,b\nc\n",
       {},
       false,
       "line 2 (c) holds too few names: a CSV network line is two comma-separated names"},
      {"net.csv",
       "a b\n",
       {},
       false,
       "line 1 (a b) holds too few names: a CSV network line is two comma-separated names"},
      {"b.txt",
       "#BioGRID Interaction ID\tEntrez Gene Interactor A\n1\t2\n",
       {},
       false,
       "line 1 opens a BioGRID table, but its header names no column \"Official Symbol Interactor A\""},
      {"b.txt",
       zt::biogrid_tab3().substr(0, zt::biogrid_tab3().find('\n') + 1) + "1\t2\t3\n",
       {},
       false,
       "line 2 (1\t2\t3) holds too few names: a BioGRID line holds the tab-separated columns its header "
       "names"},
      {"m.txt",
       zt::mitab_header(false) + "uniprotkb:P1\n",
       {},
       false,
       "line 2 (uniprotkb:P1) holds too few names: a PSI-MITAB line is 15 or more tab-separated columns"},
  };
  for (const auto& c : cases) {
    // Several cases share a file name, so the start of the content is what tells them apart in a
    // failure.
    SCOPED_TRACE(c.content.substr(0, 40));
    zt::temp_dir dir;
    const std::string path = (dir / c.file).string();
    zt::write_file(path, c.content);
    const read_outcome r = read_with(path, with_tables(c.tables, c.skip_header));
    EXPECT_EQ(r.c.status, 1);
    // The full text is compared: one line with the path, one with the reason, and nothing after
    // them. The graph is not looked at, as a refused read yields none.
    EXPECT_EQ(r.c.err, "Error reading network file: " + path + "\n" + c.reason + "\n");
  }
}

TEST(TableLayout, OptionsForOtherTablesAreNotedAsNotApplying) {
  zt::temp_dir dir;
  zt::write_file(dir / "net.sif", "a pp b\n");
  zt::write_file(dir / "net.txt", "a b\nb c\n");
  const read_outcome sif =
      read_with((dir / "net.sif").string(), with_tables({700.0, {}, std::string("physical")}));
  EXPECT_EQ(sif.notes, (std::vector<std::string>{
                           (dir / "net.sif").string() +
                               ": the first line (a b) looks like a header; use --skip-header to skip it.",
                           (dir / "net.sif").string() +
                               ": not a BioGRID table; --experimental-system-type does not apply.",
                           (dir / "net.sif").string() + ": no score column; --min-score does not apply."}));
  const read_outcome list =
      read_with((dir / "net.txt").string(), with_tables({{}, biogrid_name::entrez, {}}));
  EXPECT_EQ(list.notes, (std::vector<std::string>{(dir / "net.txt").string() +
                                                  ": not a BioGRID table; --biogrid-names does not apply."}));
}

// The cases pin down the steps: take what stands before the first |, drop the text up to the first
// colon, then remove surrounding quotes. So chebi:"CHEBI:15377" keeps its inner colon, and the -2
// of P49418-2 survives. A lone "-" gives an empty string, meaning no protein, and a name without a
// prefix comes back whole.
TEST(MitabAccession, IsTheFirstIdentifierWithoutItsDatabase) {
  EXPECT_EQ(mitab_accession("uniprotkb:P49418"), "P49418");
  EXPECT_EQ(mitab_accession("uniprotkb:P49418-2|intact:EBI-1"), "P49418-2");
  EXPECT_EQ(mitab_accession("entrez gene/locuslink:855785"), "855785");
  EXPECT_EQ(mitab_accession("chebi:\"CHEBI:15377\""), "CHEBI:15377");
  EXPECT_EQ(mitab_accession("-"), "");
  EXPECT_EQ(mitab_accession("P49418"), "P49418");
  // Recognition needs both the many columns and the database prefixes: two prefixed columns are
  // refused, and so is a long row whose names carry no prefix.
  EXPECT_TRUE(looks_like_mitab_line(zt::mitab_line("uniprotkb:P1", "uniprotkb:P2", 1, false)));
  EXPECT_FALSE(looks_like_mitab_line("uniprotkb:P1\tuniprotkb:P2\n"));
  EXPECT_FALSE(looks_like_mitab_line("P1\tP2\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-"));
}

// The return value tells whether both the option name and its value were accepted. One record is
// reused, so values taken earlier stay in it while later options are tried.
TEST(TableOptions, TakeTheirValuesAndRefuseOthers) {
  table_options o;
  EXPECT_TRUE(table_option_take("min-score", "700", o));
  EXPECT_EQ(o.min_score, 700.0);
  EXPECT_TRUE(table_option_take("min-score", "0.4", o));
  // The strtod function alone would let most of these through: it skips the leading space, stops
  // quietly at the x, and reads inf and nan as numbers. The option must therefore check the whole
  // text and that the value is finite.
  for (const char* bad : {"", " 7", "7x", "inf", "nan"})
    EXPECT_FALSE(table_option_take("min-score", bad, o)) << bad;
  EXPECT_TRUE(table_option_take("biogrid-names", "systematic", o));
  EXPECT_EQ(o.biogrid_names, biogrid_name::systematic);
  // Values are matched with their case, so "Symbol" is refused here and "Physical" below.
  EXPECT_FALSE(table_option_take("biogrid-names", "Symbol", o));
  EXPECT_TRUE(table_option_take("experimental-system-type", "genetic", o));
  EXPECT_EQ(o.experimental_system_type, "genetic");
  EXPECT_FALSE(table_option_take("experimental-system-type", "Physical", o));
  EXPECT_FALSE(table_option_take("other", "x", o));
}

}  // namespace
