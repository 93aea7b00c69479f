// The truth file reader and node correctness against the reference it gives.
#include "alignment/truth.hpp"

#include <cstdio>
#include <new>

#include "common/error.hpp"
#include "common/table_fields.hpp"
#include "common/text_input.hpp"
#include "common/text_output.hpp"
#include "network/header_check.hpp"

namespace zelka {

namespace {

constexpr const char* allocation_message = "Error allocating truth mapping. Not enough memory?";

class truth_reader {
 public:
  truth_reader(const std::string& path, const graph& G, const graph& H, const truth_read_options& options)
      : path_(path),
        in_(path),
        lines_(in_, allocation_message),
        fields_(table_separators_of(input_format_name(path))),
        options_(options),
        G_(G),
        H_(H) {
    if (!in_.is_open() || in_.is_folder()) {
      zk_error("Couldn't open truth file: %s", path_.c_str());
      zk_quit(1);
    }
    truth_.partner.assign(static_cast<std::size_t>(G.vertex_count), -1);
    first_line_.assign(static_cast<std::size_t>(G.vertex_count), 0);
  }

  truth_mapping read() {
    while (lines_.next()) {
      ++line_number_;
      if (line_number_ == 1 && options_.skip_header) continue;
      if (trim_space(lines_.line()).starts_with('#')) continue;
      if (!fields_.split(lines_.line())) refuse("Error in truth file (line = %lld): %s");
      if (fields_.size() == 0) continue;
      if (fields_.size() < 2) refuse("Error in truth file (line = %lld): %s");
      const std::string g_name(fields_[0]);
      const std::string h_name(fields_[1]);
      const int32_t g = graph_find_vertex_number(G_, g_name);
      const int32_t h = graph_find_vertex_number(H_, h_name);
      if (g < 0 || h < 0) {
        if (!in_.intact()) read_failed();
        if (g < 0) {
          zk_error("Unknown source network vertex %s in truth file (line = %lld): %s", g_name.c_str(),
                   line_number_, path_.c_str());
        } else {
          zk_error("Unknown target network vertex %s in truth file (line = %lld): %s", h_name.c_str(),
                   line_number_, path_.c_str());
        }
        if (line_number_ == 1 && g < 0 && h < 0)
          std::fputs(header_warning(path_, g_name, h_name).c_str(), stderr);
        zk_quit(1);
      }
      const auto slot = static_cast<std::size_t>(g);
      if (truth_.partner[slot] >= 0) {
        if (!in_.intact()) read_failed();
        zk_error("Source network vertex %s listed twice in truth file (lines %lld and %lld): %s",
                 g_name.c_str(), first_line_[slot], line_number_, path_.c_str());
        zk_quit(1);
      }
      truth_.partner[slot] = h;
      first_line_[slot] = line_number_;
      ++truth_.listed;
    }
    if (in_.failed()) read_failed();
    return std::move(truth_);
  }

 private:
  [[noreturn]] void refuse(const char* format) {
    if (!in_.intact()) read_failed();
    zk_error(format, line_number_, path_.c_str());
    zk_quit(1);
  }

  [[noreturn]] void read_failed() {
    zk_error("Error reading truth file: %s", path_.c_str());
    zk_quit(1);
  }

  const std::string& path_;
  input_stream in_;
  line_source lines_;
  table_fields fields_;
  const truth_read_options& options_;
  const graph& G_;
  const graph& H_;
  truth_mapping truth_;
  std::vector<long long> first_line_;
  long long line_number_ = 0;
};

}  // namespace

truth_mapping truth_read(const std::string& path, const graph& G, const graph& H,
                         const truth_read_options& options) {
  try {
    truth_mapping truth = truth_reader(path, G, H, options).read();
    const int32_t unlisted = G.vertex_count - truth.listed;
    std::string note;
    if (unlisted == 1) {
      note = text_format("%s: 1 of %d source network vertices is not in the truth file; it is not counted.",
                         path.c_str(), G.vertex_count);
    } else if (unlisted > 1) {
      note =
          text_format("%s: %d of %d source network vertices are not in the truth file; they are not counted.",
                      path.c_str(), unlisted, G.vertex_count);
    }
    if (options.notes != nullptr) {
      if (!note.empty()) options.notes->push_back(std::move(note));
    } else {
      std::printf("Truth file %s read. %d pairs.\n", path.c_str(), truth.listed);
      if (!note.empty()) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", note.c_str());
      }
    }
    return truth;
  } catch (const std::bad_alloc&) {
    zk_error("%s", allocation_message);
    zk_quit(1);
  }
}

truth_correctness truth_correctness_of(const truth_mapping& truth, const std::vector<int32_t>& image) {
  truth_correctness c;
  for (std::size_t g = 0; g < truth.partner.size(); ++g) {
    if (truth.partner[g] < 0) continue;
    ++c.pairs;
    c.correct += image[g] == truth.partner[g];
  }
  c.node_correctness = static_cast<float>(c.correct) / static_cast<float>(c.pairs);
  return c;
}

}  // namespace zelka
