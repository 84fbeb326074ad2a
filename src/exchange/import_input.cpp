/*
 * Reads an outside file whole, as raw bytes, and words the message for a line the comma splitter
 * refused; the reader by DOS name maps the name and hands over to the native one.
 */
#include "exchange/import_input.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/cp866.h"
#include "shell/paths.h"

namespace tq::exchange {

std::optional<std::string> read_whole_native(const std::string& native) {
  std::error_code ec;
  if (std::filesystem::is_directory(native, ec)) return std::nullopt;
  std::ifstream in(native, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream all;
  // An empty file puts nothing into `all` and sets the fail bit there, not on `in`, so it comes
  // back as an empty string.
  all << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return all.str();
}

std::optional<std::string> read_whole(const Text& dos_name) {
  const dos::NativePath native = dos::map_path(dos_name);
  if (!native.ok()) return std::nullopt;
  return read_whole_native(native.path);
}

Text split_fault_text(store::csv::Fault fault, int line) {
  const std::string_view why = fault == store::csv::Fault::UnclosedQuote ? "незакрытая кавычка в строке "_cp
                               : fault == store::csv::Fault::AfterQuote  ? "символ после кавычки в строке "_cp
                                                                         : "кавычка внутри поля в строке "_cp;
  return Text(why) + std::to_string(line);
}

}  // namespace tq::exchange
