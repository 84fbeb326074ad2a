#include "shell/startup.h"

#include <map>
#include <string>

#include "core/text.h"
#include "data/catalogue.h"
#include "shell/globals.h"

namespace tq {

namespace {
std::map<std::string_view, Text>& names() {
  static std::map<std::string_view, Text> n;
  return n;
}
}  // namespace

void build_file_names() {
  auto& n = names();
  n.clear();
  Text base(rtrim(G_BASEDIR));
  for (const store::Layout* l : data::data_files()) n[l->prefix] = base + Text(l->relative_path);
}

Text file_name(const store::Layout& layout) {
  auto it = names().find(layout.prefix);
  return it == names().end() ? Text(rtrim(G_BASEDIR)) + Text(layout.relative_path) : it->second;
}

// The files themselves come with the store.
void ensure_classifier() {}
void revise_classifier() {}
void G_OPENFILES() {}
void G_CLOSEFILES() {}
void open_statement_file() {}
void close_statement_file() {}

}  // namespace tq
