// Small files laid out exactly as the databases ship them (STRING's protein.links, BioGRID's TAB3,
// IntAct's PSI-MITAB 2.5 and 2.7, a BLAST table, a GAF file, a CSV network), each with counts that
// can be worked out by hand; the documentation of the formats shows what zelka prints for them.
#pragma once

#include <string>
#include <vector>

namespace zt {

// --- STRING: protein.links.v12.0.txt ------------------------------------------------------------
// A header, then every link in both directions with its combined_score (0 to 1000), proteins named
// by STRING's taxon prefix ("4932." for yeast). Six links of five proteins:
//   YAL001C-YBR160W 742, YBR160W-YGR218W 905, YGR218W-YDL140C 412, YAL001C-YDL140C 188,
//   YBR160W-YDL140C 700, YOR123C-YAL001C 155 (twelve lines).
// All links: 5 proteins, 6 interactions (6 repeated lines). --min-score 400: 4 interactions of 4
// proteins (4 lines below 400 left out; YOR123C goes); 700: 3 of 3; 900: 1 of 2.
inline std::string string_links(const std::string& taxon = "4932") {
  const struct {
    const char* a;
    const char* b;
    int score;
  } links[] = {{"YAL001C", "YBR160W", 742}, {"YBR160W", "YGR218W", 905}, {"YGR218W", "YDL140C", 412},
               {"YAL001C", "YDL140C", 188}, {"YBR160W", "YDL140C", 700}, {"YOR123C", "YAL001C", 155}};
  std::string text = "protein1 protein2 combined_score\n";
  for (const auto& l : links) {
    const std::string a = taxon + "." + l.a;
    const std::string b = taxon + "." + l.b;
    text += a + " " + b + " " + std::to_string(l.score) + "\n";
    text += b + " " + a + " " + std::to_string(l.score) + "\n";
  }
  return text;
}

// The lines of string_links() scoring at least min_score, as `awk '$3 >= N'` keeps them (without
// the header).
inline std::string string_links_above(int min_score) {
  std::string kept;
  const std::string text = string_links();
  std::size_t start = text.find('\n') + 1;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    if (std::stoi(line.substr(line.rfind(' ') + 1)) >= min_score) kept += line + "\n";
    start = end + 1;
  }
  return kept;
}

// --- BioGRID: BIOGRID-ORGANISM-Saccharomyces_cerevisiae_S288c-4.4.x.tab3.txt -------------------
// The 37 columns of TAB3, named by its header.
inline const std::vector<std::string> biogrid_tab3_columns = {"#BioGRID Interaction ID",
                                                              "Entrez Gene Interactor A",
                                                              "Entrez Gene Interactor B",
                                                              "BioGRID ID Interactor A",
                                                              "BioGRID ID Interactor B",
                                                              "Systematic Name Interactor A",
                                                              "Systematic Name Interactor B",
                                                              "Official Symbol Interactor A",
                                                              "Official Symbol Interactor B",
                                                              "Synonyms Interactor A",
                                                              "Synonyms Interactor B",
                                                              "Experimental System",
                                                              "Experimental System Type",
                                                              "Author",
                                                              "Publication Source",
                                                              "Organism ID Interactor A",
                                                              "Organism ID Interactor B",
                                                              "Throughput",
                                                              "Score",
                                                              "Modification",
                                                              "Qualifications",
                                                              "Tags",
                                                              "Source Database",
                                                              "SWISS-PROT Accessions Interactor A",
                                                              "TREMBL Accessions Interactor A",
                                                              "REFSEQ Accessions Interactor A",
                                                              "SWISS-PROT Accessions Interactor B",
                                                              "TREMBL Accessions Interactor B",
                                                              "REFSEQ Accessions Interactor B",
                                                              "Ontology Term IDs",
                                                              "Ontology Term Names",
                                                              "Ontology Term Categories",
                                                              "Ontology Term Qualifier IDs",
                                                              "Ontology Term Qualifier Names",
                                                              "Ontology Term Types",
                                                              "Organism Name Interactor A",
                                                              "Organism Name Interactor B"};

// One protein of a BioGRID line: Entrez Gene ID, systematic name ("-" for most human genes),
// official symbol, organism ID.
struct biogrid_protein {
  const char* entrez;
  const char* systematic;
  const char* symbol;
  const char* organism;
};

// One TAB3 line of interaction id between a and b.
inline std::string biogrid_tab3_line(int id, const biogrid_protein& a, const biogrid_protein& b,
                                     const char* system, const char* type) {
  const auto name_of = [](const char* organism) {
    return std::string(organism) == "9606" ? "Homo sapiens" : "Saccharomyces cerevisiae (S288c)";
  };
  const std::vector<std::string> fields = {std::to_string(id),
                                           a.entrez,
                                           b.entrez,
                                           std::to_string(30000 + id),
                                           std::to_string(31000 + id),
                                           a.systematic,
                                           b.systematic,
                                           a.symbol,
                                           b.symbol,
                                           "-",
                                           "-",
                                           system,
                                           type,
                                           "Krogan NJ (2006)",
                                           "PUBMED:16554755",
                                           a.organism,
                                           b.organism,
                                           "High Throughput",
                                           "-",
                                           "-",
                                           "-",
                                           "-",
                                           "BIOGRID",
                                           "P12345",
                                           "-",
                                           "NP_000001",
                                           "Q67890",
                                           "-",
                                           "NP_000002",
                                           "-",
                                           "-",
                                           "-",
                                           "-",
                                           "-",
                                           "-",
                                           name_of(a.organism),
                                           name_of(b.organism)};
  std::string line;
  for (std::size_t k = 0; k < fields.size(); ++k) line += (k > 0 ? "\t" : "") + fields[k];
  return line + "\n";
}

// Seven lines: CDC73-CDC33 twice (two experiments), RTF1-CDC73, PAF1-CTR9, LEO1-PAF1 (genetic),
// PAF1-PAF1, CDC28 with the human CCNB1 (systematic name "-").
// Official symbols: 8 proteins, 5 interactions (1 repeated, 1 self-interaction).
// --experimental-system-type physical: 7 proteins, 4 interactions (1 line of another type).
// --biogrid-names systematic: 7 proteins, 4 interactions (1 line names "-").
// Read as an edge list of its first two columns (interaction ID and Entrez A) it would be 12
// "proteins".
inline std::string biogrid_tab3() {
  const biogrid_protein cdc73{"851322", "YLR418C", "CDC73", "559292"};
  const biogrid_protein cdc33{"854029", "YOL139C", "CDC33", "559292"};
  const biogrid_protein rtf1{"852626", "YGL244W", "RTF1", "559292"};
  const biogrid_protein paf1{"852576", "YBR279W", "PAF1", "559292"};
  const biogrid_protein ctr9{"854022", "YOL145C", "CTR9", "559292"};
  const biogrid_protein leo1{"854290", "YOR123C", "LEO1", "559292"};
  const biogrid_protein cdc28{"852457", "YBR160W", "CDC28", "559292"};
  const biogrid_protein ccnb1{"891", "-", "CCNB1", "9606"};
  std::string text;
  for (std::size_t k = 0; k < biogrid_tab3_columns.size(); ++k)
    text += (k > 0 ? "\t" : "") + biogrid_tab3_columns[k];
  text += "\n";
  text += biogrid_tab3_line(103, cdc73, cdc33, "Two-hybrid", "physical");
  text += biogrid_tab3_line(117, cdc73, cdc33, "Affinity Capture-MS", "physical");
  text += biogrid_tab3_line(183, rtf1, cdc73, "Affinity Capture-Western", "physical");
  text += biogrid_tab3_line(276, paf1, ctr9, "Co-purification", "physical");
  text += biogrid_tab3_line(301, leo1, paf1, "Synthetic Lethality", "genetic");
  text += biogrid_tab3_line(355, paf1, paf1, "Two-hybrid", "physical");
  text += biogrid_tab3_line(412, cdc28, ccnb1, "Reconstituted Complex", "physical");
  return text;
}

// --- IntAct: PSI-MITAB 2.5 (15 columns) and 2.7 (42) ---------------------------------------------
// One MITAB line of interactors a and b ("db:accession"); 2.7 has 27 more columns.
inline std::string mitab_line(const std::string& a, const std::string& b, int id, bool v27) {
  std::string line = a + "\t" + b + "\tintact:EBI-" + std::to_string(1000 + id) + "\tintact:EBI-" +
                     std::to_string(2000 + id) +
                     "\tpsi-mi:amph_human(display_long)\tpsi-mi:synj1_human(display_long)"
                     "\tpsi-mi:\"MI:0084\"(phage display)\tCestra et al. (1999)\tpubmed:10542231"
                     "\ttaxid:9606(human)|taxid:9606(Homo sapiens)\ttaxid:9606(human)"
                     "\tpsi-mi:\"MI:0407\"(direct interaction)\tpsi-mi:\"MI:0469\"(IntAct)"
                     "\tintact:EBI-" +
                     std::to_string(7000 + id) + "|imex:IM-" + std::to_string(id) + "\tintact-miscore:0.56";
  if (v27)
    for (int k = 16; k <= 42; ++k) line += "\t-";
  return line + "\n";
}

// The header of IntAct's files (the first columns; the rest follow the same way).
inline std::string mitab_header(bool v27) {
  std::string header =
      "#ID(s) interactor A\tID(s) interactor B\tAlt. ID(s) interactor A\tAlt. ID(s) interactor B\tAlias(es) "
      "interactor A\tAlias(es) interactor B\tInteraction detection method(s)\tPublication 1st author(s)\t"
      "Publication Identifier(s)\tTaxid interactor A\tTaxid interactor B\tInteraction type(s)\tSource "
      "database(s)\tInteraction identifier(s)\tConfidence value(s)";
  if (v27)
    for (int k = 16; k <= 42; ++k) header += "\tColumn " + std::to_string(k);
  return header + "\n";
}

// Six lines: P49418-O43426, P49418-Q05193, O43426-P62993, O43426-P49418 (again, the other way),
// P62993 with the IntAct-only EBI-7121639, and P49418 with "-" (an intramolecular interaction).
// Read: 5 proteins (P49418, O43426, Q05193, P62993, EBI-7121639), 4 interactions (1 repeated),
// 1 line naming no interactor left out.
inline std::string intact_mitab(bool v27, bool header = true) {
  std::string text = header ? mitab_header(v27) : "";
  text += mitab_line("uniprotkb:P49418", "uniprotkb:O43426", 1, v27);
  text += mitab_line("uniprotkb:P49418", "uniprotkb:Q05193", 2, v27);
  text += mitab_line("uniprotkb:O43426", "uniprotkb:P62993", 3, v27);
  text += mitab_line("uniprotkb:O43426", "uniprotkb:P49418", 4, v27);
  text += mitab_line("uniprotkb:P62993|intact:EBI-297487", "intact:EBI-7121639", 5, v27);
  text += mitab_line("uniprotkb:P49418", "-", 6, v27);
  return text;
}

// --- CSV: a network exported from a spreadsheet, names with commas in double quotes -----------
// A header, then ADE5,7-CDC28, CDC28-CLN2, CLN2-ADE5,7 and ADE5,7-ADE6: 4 proteins, 4
// interactions; --skip-header skips the header (it names no protein of another line), which read
// as data is one more interaction of 2 more proteins. `tr , '\t'` would make "ADE5 a protein.
inline std::string quoted_csv() {
  return "protein_a,protein_b,evidence\n\"ADE5,7\",CDC28,two-hybrid\nCDC28,CLN2,\"co-IP, western\"\n"
         "CLN2,\"ADE5,7\",MS\n\"ADE5,7\",ADE6,genetic\n";
}

// --- BLAST: blastp -outfmt "6 qseqid sseqid bitscore", no header -------------------------------
// Hits of the proteins of string_links() against those of string_links("9606"): 5 lines, 4 pairs
// of known proteins, 1 naming a protein of neither network.
inline std::string blast_hits() {
  return "4932.YAL001C\t9606.YAL001C\t247.2\n4932.YAL001C\t9606.YBR160W\t81.8\n4932.YBR160W\t9606."
         "YBR160W\t512\n"
         "4932.YGR218W\t9606.YGR218W\t330.5\n4932.YDL140C\t9606.Q99999\t40.1\n";
}

// --- GAF 2.2: the GO Consortium's annotation files -------------------------------------------
// Annotations of the proteins of biogrid_tab3() (matched by their symbol, column 3): the Paf1
// complex (GO:0016593) for CDC73, PAF1, CTR9, LEO1 and RTF1, a kinase activity (GO:0004693) for
// CDC28, a NOT line (left out), an IEA line for CDC73 (GO:0003677) and a protein of no network.
// Read for biogrid_tab3(): 6 of 8 proteins annotated, 7 protein-term pairs (6 with --no-iea).
inline std::string gaf_sample() {
  const struct {
    const char* id;
    const char* symbol;
    const char* qualifier;
    const char* term;
    const char* evidence;
  } rows[] = {{"S000004410", "CDC73", "part_of", "GO:0016593", "IDA"},
              {"S000000483", "PAF1", "part_of", "GO:0016593", "IDA"},
              {"S000005505", "CTR9", "part_of", "GO:0016593", "IPI"},
              {"S000005650", "LEO1", "part_of", "GO:0016593", "IDA"},
              {"S000003212", "RTF1", "part_of", "GO:0016593", "IMP"},
              {"S000000289", "CDC28", "enables", "GO:0004693", "IDA"},
              {"S000000289", "CDC28", "NOT|enables", "GO:0003677", "IBA"},
              {"S000004410", "CDC73", "enables", "GO:0003677", "IEA"},
              {"S000001234", "GAL4", "enables", "GO:0001228", "IDA"}};
  std::string text = "!gaf-version: 2.2\n!generated-by: SGD\n";
  for (const auto& r : rows)
    text += std::string("SGD\t") + r.id + "\t" + r.symbol + "\t" + r.qualifier + "\t" + r.term +
            "\tPMID:1\t" + r.evidence + "\t\tC\t\t\tprotein\ttaxon:559292\t20240101\tSGD\t\t\n";
  return text;
}

}  // namespace zt
