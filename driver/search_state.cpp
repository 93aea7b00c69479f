// The polish's state file: written by name, read back into permutations of H's vertex numbers.
#include "driver/search_state.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/error.hpp"
#include "common/text_input.hpp"
#include "common/text_output.hpp"

namespace zelka {

namespace {

// Turns the state of a polish into text and back, by vertex names rather than numbers, with the
// same header constant written by one side and demanded by the other. Writing builds one string
// and leaves storing it to the caller. Reading goes strictly forward through one line reader:
// header, share, member count, then for each member a marker line and one pair per G vertex. A
// mismatch at any step goes through a single failure exit that reports the line reached and does
// not return, so later steps rely on the earlier checks.
constexpr const char* state_header = "zelka search state 1";

// The reader's position and its one way out.
class state_reader {
 public:
  state_reader(const std::string& path, input_stream& in)
      : path_(path), lines_(in, "Error allocating line buffer. Not enough memory?") {}

  // The next line with its surrounding white space cut; a missing line fails.
  std::string_view next(const char* expected) {
    if (!lines_.next()) fail(std::string("the file ends where ") + expected + " was expected");
    ++number_;
    return trim_space(lines_.line());
  }
  bool more() {
    if (!lines_.next()) return false;
    ++number_;
    return true;
  }
  std::string_view line() const { return trim_space(lines_.line()); }

  [[noreturn]] void fail(const std::string& what) const {
    zk_error("Couldn't read search state %s: %s (line %lld)", path_.c_str(), what.c_str(),
             static_cast<long long>(number_));
    zk_quit(1);
  }

 private:
  // Held by reference, so the caller's path must outlive the reader.
  const std::string& path_;
  line_source lines_;
  int64_t number_ = 0;
};

// "key value" with a number after key, or fail.
double keyed_number(state_reader& reader, std::string_view line, const char* key_text) {
  const std::string_view key(key_text);
  const std::string expected = text_format("\"%s N\" expected", key_text);
  // The length test guards the index after it, and the white space test refuses a longer word:
  // "shares 0.5" does not pass for "share".
  if (!line.starts_with(key) || line.size() <= key.size() || !is_space(line[key.size()])) reader.fail(expected);
  // strtod needs a terminated string, which a view into the line does not give.
  const std::string text(trim_space(line.substr(key.size())));
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || errno != 0 || !std::isfinite(value)) reader.fail(expected);
  return value;
}

}  // namespace

// Only the first |V(G)| positions of each permutation are written; the H vertices behind them are
// left for the reader to fill in.
std::string search_state_text(const search_state& state, const graph& G, const graph& H) {
  std::string text = text_format("%s\nshare %.9f\nmembers %zu\n", state_header, state.share, state.members.size());
  for (const std::vector<int32_t>& perm : state.members) {
    text += "member\n";
    for (int32_t i = 0; i < G.vertex_count; ++i) {
      text += graph_find_vertex_name(G, i);
      text += ' ';
      text += graph_find_vertex_name(H, perm[static_cast<std::size_t>(i)]);
      text += '\n';
    }
  }
  return text;
}

search_state search_state_read(const std::string& path, const graph& G, const graph& H) {
  input_stream in(path);
  if (!in.is_open() || in.is_folder()) {
    zk_error("Couldn't read search state %s: the file cannot be opened", path.c_str());
    zk_quit(1);
  }
  state_reader reader(path, in);
  if (reader.next("the line \"zelka search state 1\"") != state_header)
    reader.fail("not a search state file (its first line is not \"zelka search state 1\")");
  search_state state;
  state.share = keyed_number(reader, reader.next("\"share N\""), "share");
  if (!(state.share >= 0.0 && state.share <= 1.0)) reader.fail("the share must lie between 0 and 1");
  const double count = keyed_number(reader, reader.next("\"members N\""), "members");
  // The upper bound keeps the later cast to int32_t in range, and the floor test refuses a count
  // such as 2.5.
  if (!(count >= 1.0 && count <= 1e6) || count != std::floor(count)) reader.fail("\"members N\" with N >= 1 expected");
  const int32_t n = G.vertex_count;
  const int32_t m = H.vertex_count;
  for (auto k = static_cast<int32_t>(count); k > 0; --k) {
    if (reader.next("\"member\"") != "member") reader.fail("\"member\" expected");
    std::vector<int32_t> perm(static_cast<std::size_t>(m), -1);
    std::vector<uint8_t> used(static_cast<std::size_t>(m), 0);
    for (int32_t line = 0; line < n; ++line) {
      const std::string_view pair = reader.next("a \"G-name H-name\" line");
      const auto gap = pair.find_first_of(" \t");
      if (gap == std::string_view::npos) reader.fail("a \"G-name H-name\" line expected");
      const int32_t g = graph_find_vertex_number(G, pair.substr(0, gap));
      const int32_t h = graph_find_vertex_number(H, trim_space(pair.substr(gap)));
      if (g < 0) reader.fail("no protein of the source network is named " + std::string(pair.substr(0, gap)));
      if (h < 0) reader.fail("no protein of the target network is named " + std::string(trim_space(pair.substr(gap))));
      // With n lines and no G vertex twice, positions 0 .. n-1 are all filled when the loop ends.
      if (perm[static_cast<std::size_t>(g)] >= 0) reader.fail("a source protein is named twice in one member");
      if (used[static_cast<std::size_t>(h)] != 0) reader.fail("a target protein is named twice in one member");
      perm[static_cast<std::size_t>(g)] = h;
      used[static_cast<std::size_t>(h)] = 1;
    }
    // The unused H vertices complete the permutation in increasing order, whatever their order was
    // when saved. With n = 3, m = 5 and pairs 0-4, 1-3, 2-2, positions 3 and 4 receive 0 and 1.
    int32_t tail = n;
    for (int32_t h = 0; h < m; ++h)
      if (used[static_cast<std::size_t>(h)] == 0) perm[static_cast<std::size_t>(tail++)] = h;
    state.members.push_back(std::move(perm));
  }
  // Blank lines may follow the last member. Reading on to the end also lets the check for damage
  // below cover the whole input.
  while (reader.more())
    if (!reader.line().empty()) reader.fail("text after the last member");
  if (!in.intact()) reader.fail("the file is damaged");
  std::printf("Search state %s read. %zu members, %.1f%% of the polish used.\n", path.c_str(), state.members.size(),
              100.0 * state.share);
  return state;
}

}  // namespace zelka
