// The parameter file: every setting of a run as key = value lines beside its result files.
#include "driver/params.hpp"

#include <cstdio>
#include <new>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/text_output.hpp"

namespace zelka {

namespace {

// A text the record does not hold is written as an empty value.
const char* text_or_empty(const char* text) { return text != nullptr ? text : ""; }

// Builds the lines that both writers of this file begin with, in a fixed order. Eleven lines are
// written for every record; an initial population file adds one, and so does a similarity table or
// a comparison matrix, which exclude each other, hence at most 13. Appending may throw
// std::bad_alloc, which the callers catch.
std::string parameter_lines(const zelkaparams& p) {
  std::string text;
  text += text_format("source_graph_file = %s\n", text_or_empty(p.source_graph_file));
  text += text_format("target_graph_file = %s\n", text_or_empty(p.target_graph_file));
  text += text_format("output_file_prefix = %s\n", text_or_empty(p.output_file_prefix));
  if (p.initial_population_file != nullptr)
    text += text_format("initial_population_file = %s\n", p.initial_population_file);
  switch (p.edge_optimizing_measure) {
    case 0:
      text += "edge_optimizing_measure = EC\n";
      break;
    case 1:
      text += "edge_optimizing_measure = ICS\n";
      break;
    case 2:
      text += "edge_optimizing_measure = S3\n";
      break;
    default:  // not a measure code: the number itself, so the file shows what the record held
      text += text_format("edge_optimizing_measure = %d\n", p.edge_optimizing_measure);
      break;
  }
  // The similarity table is tested first, so it wins over measure code 1: a record holding both
  // gets S and its table, and no node_matrix_comparison_file line. Every code other than 1 ends as
  // Z, with no number shown as there is for the edge measure.
  if (p.node_similarity_file != nullptr) {
    text += "node_optimizing_measure = S\n";
    text += text_format("node_similarity_file = %s\n", p.node_similarity_file);
  } else if (p.node_optimizing_measure == 1) {
    text += "node_optimizing_measure = M\n";
    text += text_format("node_matrix_comparison_file = %s\n", text_or_empty(p.node_matrix_comparison_file));
  } else {
    text += "node_optimizing_measure = Z\n";
  }
  text += text_format("edge_node_weight = %f\n", static_cast<double>(p.edge_node_weight));
  text += text_format("population_size = %d\n", p.population_size);
  text += text_format("number_of_generations = %d\n", p.number_of_generations);
  text += text_format("fraction_elite = %f\n", static_cast<double>(p.fraction_elite));
  text += text_format("output_frequency = %d\n", p.output_frequency);
  text += text_format("number_of_threads = %d\n", p.number_of_threads);
  return text;
}

// Writes text into the file name, created afresh: 1, or 0 after the creation or write message.
int32_t write_parameter_text(const std::string& name, const std::string& text) {
  // The lines are written in one piece; a short write or a failing close (full disk) is a failure.
  switch (file_write_text(name, text)) {
    case write_status::not_opened:
      zk_error("Error creating parameter file: %s", name.c_str());
      return 0;
    case write_status::not_written:
      zk_error("Error writing parameter file: %s", name.c_str());
      return 0;
    case write_status::written:
      break;
  }
  return 1;
}

}  // namespace

// params must not be null, since it is dereferenced at once; only the texts inside it may be. A
// null prefix gives the bare name "_params.txt". Name and text are complete before the file is
// touched, so running out of memory here ends the process without a half-built file.
int32_t write_simulation_parameters(const zelkaparams* params) {
  std::string name;
  std::string text;
  try {
    name = std::string(text_or_empty(params->output_file_prefix)) + "_params.txt";
    text = parameter_lines(*params);
  } catch (const std::bad_alloc&) {
    zk_error("Error allocating space for parameter file name. Not enough memory?");
    zk_quit(1);
  }
  return write_parameter_text(name, text);
}

// The further settings follow the shared lines in their given order, with repeated keys kept as
// separate lines. Unlike write_simulation_parameters, the caller names the whole path and nothing
// is appended to it.
int32_t write_run_parameters(const zelkaparams& params, const run_record& record, const std::string& path) {
  std::string text;
  try {
    text = parameter_lines(params);
    for (const auto& [key, value] : record.settings) text += key + " = " + value + "\n";
    text += "version = " + record.version + "\n";
    text += "seed = " + std::to_string(record.seed) + "\n";
    text += "command_line = " + record.command_line + "\n";
  } catch (const std::bad_alloc&) {
    zk_error("Error allocating space for parameter file name. Not enough memory?");
    zk_quit(1);
  }
  return write_parameter_text(path, text);
}

std::string shell_command_line(int argc, const char* const* argv) {
  std::string line;
  for (int k = 0; k < argc; ++k) {
    const std::string_view word = argv[k];
    if (k > 0) line += ' ';
    // An empty word counts as not plain, so it is written as '' and stays an argument; unquoted it
    // would vanish from the pasted line. A word passes unquoted only if all its characters are in
    // this list, so a blank, $ or * forces quotes.
    const bool plain = !word.empty() && word.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789_./=:,+-@%") == std::string_view::npos;
    if (plain) {
      line += word;
      continue;
    }
    line += '\'';
    for (char c : word) {
      if (c == '\'') {
        // Inside single quotes a POSIX shell has no escape, so the quote is closed, an escaped '
        // added and the quote opened again: it's becomes 'it'\''s'.
        line += "'\\''";
      } else {
        line += c;
      }
    }
    line += '\'';
  }
  return line;
}

}  // namespace zelka
