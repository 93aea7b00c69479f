// Output folders checked before the search, so that a long run never ends unable to save its result.
#include "driver/output_folders.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/error.hpp"

namespace zelka {

namespace {

namespace fs = std::filesystem;

// The folder a file name puts its file in ("." for a bare name).
fs::path folder_of(const std::string& file) {
  const fs::path parent = fs::path(file).parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

// Ends the process unless folder is an existing, writable folder; option and value name where it
// comes from.
void require_folder(const fs::path& folder, const char* option, const std::string& value) {
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  const char* problem = nullptr;
  if (!fs::exists(status)) {
    problem = "does not exist";
  } else if (!fs::is_directory(status)) {
    problem = "is not a folder";
  } else if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    problem = "is not writable";
  }
  if (problem == nullptr) return;
  zk_error("Can't write the output of %s %s: folder '%s' %s", option, value.c_str(), folder.c_str(), problem);
  zk_quit(1);
}

// The folder that creating `folder` with its parents writes into: the nearest one that exists.
fs::path nearest_existing(const fs::path& folder) {
  fs::path at = folder;
  std::error_code error;
  while (!at.empty() && !fs::exists(at, error)) at = at.parent_path();
  return at.empty() ? fs::path(".") : at;
}

}  // namespace

void output_folders_check(const run_config& config) { output_folders_check(config, "_final_stats.txt"); }

void output_folders_check(const run_config& config, const std::string& first_result) {
  const output_config& output = config.output;
  if (output.results) {
    const std::string& prefix = output.prefix;
    require_folder(folder_of(prefix + first_result), "-o", prefix);
    std::error_code error;
    if (!prefix.empty() && fs::is_directory(prefix, error)) {
      const bool inside = prefix.back() == '/';
      std::fprintf(stderr,
                   "Warning: the prefix %s is a folder: the result files are named %s%s "
                   "and so on, %s it.\n",
                   prefix.c_str(), prefix.c_str(), first_result.c_str(), inside ? "inside" : "beside");
    }
  }
  if (output.history) require_folder(folder_of(*output.history), "--history", *output.history);
  if (output.summary_json) require_folder(folder_of(*output.summary_json), "--summary-json", *output.summary_json);
  if (output.params) require_folder(folder_of(*output.params), "--params", *output.params);
  if (output.save_population)
    require_folder(nearest_existing(*output.save_population), "--save-population", *output.save_population);
}

}  // namespace zelka
