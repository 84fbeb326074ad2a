#include "app/command_line.h"

#include <csignal>

#include <filesystem>
#include <fstream>

namespace tq::app {

namespace {

// Why the key script cannot be read, empty when it can.
std::string unreadable(const std::string& path) {
  std::error_code ec;
  auto st = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(st)) return "the key script " + path + " does not exist";
  if (!std::filesystem::is_regular_file(st)) return "the key script " + path + " is not a file";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read the key script " + path;
  in.peek();
  if (in.bad()) return "cannot read the key script " + path;
  return {};
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;
  std::optional<std::string> keys, today;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--load-kladr") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        cl.error = a + " needs a directory";
        return cl;
      }
      cl.load_kladr = args[++i];
      continue;
    }
    if (a == "--copy-base") {
      if (i + 2 >= args.size() || args[i + 1].empty() || args[i + 2].empty()) {
        cl.error = a + " needs FROM and TO";
        return cl;
      }
      cl.copy_base = std::make_pair(args[i + 1], args[i + 2]);
      i += 2;
      continue;
    }
    if (a != "--keys" && a != "--today") {
      cl.rest.push_back(a);
      continue;
    }
    if (i + 1 >= args.size()) {
      cl.error = a + " needs a value";
      return cl;
    }
    (a == "--keys" ? keys : today) = args[++i];
  }
  if (today) {
    auto d = date::parse(*today);
    if (today->empty() || !d || d->empty()) {
      cl.error = "--today wants a date DD/MM/YYYY";
      return cl;
    }
    cl.today = date::to_civil(*d);
  }
  if (keys) {
    if (keys->empty()) {
      cl.error = "--keys needs a value";
      return cl;
    }
    cl.error = unreadable(*keys);
    if (!cl.error.empty()) return cl;
    cl.keys_file = *keys;
  }
  return cl;
}

void fail_writes_beyond_the_size_limit() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace tq::app
