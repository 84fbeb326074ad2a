// The printing of a pack of documents: every document of the pack once more
// as its printed form, one after another into the report G_REPFILE.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tq::forms {

// A document of a pack: its kind and its record number in its file.
struct PackDocument {
  enum class Kind : uint8_t { Questionnaire = 1, Form = 2, Statement = 3 };
  Kind kind;
  int64_t recno;
};

// Prints the documents in their order by the form protocol: the first starts
// the report, the others go on in it, the last closes it, and a closing call
// always ends the batch.  Each document reads its records afresh (the form's
// employee and questionnaire by its personnel number); a record that is
// missing leaves its buffer cleared, never another document's data.  Forms
// print as SZV-1 before 2001 and as SZV-3 from 2001, by the form's own year.
// True when the report was written and closed whole; after a failure the
// rest of the pack prints nothing.
bool print_pack(const std::vector<PackDocument>& documents);

// The documents of a written pack from its line map (the native name of the
// map, without extension) in the order of the pack's lines; empty when the
// map cannot be read.
std::vector<PackDocument> line_map_documents(const std::string& line_map);

// Prints a written pack from its line map, as print_pack.
bool print_line_map(const std::string& line_map);

}  // namespace tq::forms
