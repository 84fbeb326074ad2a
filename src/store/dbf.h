// Reader of dBASE tables (.DBF): the published address classifier and the
// tables the imports take in.  Only the header, the field descriptors and the
// fixed-length records are read; memo files never are.
//
// WHAT IS ACCEPTED.  Version byte 0x03, 0x83 (dBASE III), 0x04, 0x8B (dBASE
// IV), 0xF5 (FoxPro), 0x30, 0x31 (Visual FoxPro).  Record count LE32 at byte 4,
// header length LE16 at 8, record length LE16 at 10; field descriptors of 32
// bytes from byte 32 up to the 0x0D terminator (Visual FoxPro's backlink after
// it is part of the header and never read as fields): name bytes 0-10 up to a
// NUL, type byte 11, length byte 16.
//
// REFUSED WHOLE.  open() checks the header, the descriptors and then every
// record's deletion byte and text bytes before the first record is handed
// out, so a table is either taken whole or not at all.  The message, in
// Russian (CP866), names the file and the fault: another version byte, a
// header length below 65 or beyond the file, no field, an unknown type byte,
// a record length other than 1 + the field lengths, a file shorter than
// header + count x record length ("обрыв записи N из M", N the first record
// it does not hold whole), a record whose first byte is neither blank nor
// "*", Windows-1251 text without its code page mark ("кодовая страница
// 1251").
//
// CODE PAGE (byte 29).  0x26 and 0x65 are CP866 and taken as they are; 0xC9
// is Windows-1251, converted to CP866 as records are read; any other mark
// (0x00 included) is taken as CP866, unless a text field holds a byte
// 0xB0-0xDF: box drawing in CP866, which is what Windows-1251 capitals turn
// into, so such a table is refused with the mark and the likely code page.
//
// FIELDS.  Types C, N, F, D, L are text: a field's raw bytes whatever its
// type, leading and trailing blanks kept.  M, G, P, B, I, Y, T, @, + and
// Visual FoxPro's hidden "_NullFlags" (type 0, not listed) are known and not
// text: a table holding them loads, their fields cannot be read as text.
//
// Records are read sequentially in large blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tq::store {

struct DbfField {
  std::string name;  // as in the descriptor (ASCII), up to its NUL
  char type = 'C';
  int length = 0;
  int offset = 0;    // in the record, after the deletion byte
  bool text = true;  // C, N, F, D, L
};

class DbfReader {
 public:
  DbfReader();
  ~DbfReader();
  DbfReader(const DbfReader&) = delete;
  DbfReader& operator=(const DbfReader&) = delete;

  // Opens and checks the table; false with error() when it is refused.
  bool open(const std::string& path);
  // The same over a table held in memory (`name` names it in messages); the
  // bytes must outlive the reader.
  bool open_bytes(std::string_view bytes, const std::string& name);
  // The refusal, CP866: the file's name as given, ": " and the fault
  // ("обрыв записи 4 из 9", "кодовая страница 1251 ...").
  const std::string& error() const { return error_; }
  // The fault alone, without the name.
  std::string_view fault() const {
    return error_.size() > name_.size() + 2 ? std::string_view(error_).substr(name_.size() + 2) : std::string_view();
  }

  uint8_t version() const { return version_; }
  uint8_t code_page() const { return code_page_; }
  bool windows_1251() const { return convert_; }
  uint32_t count() const { return count_; }
  int record_length() const { return record_length_; }
  // The listed fields in record order (never "_NullFlags").
  const std::vector<DbfField>& fields() const { return fields_; }
  // The listed field of this name, case-blind; -1 when there is none.
  int field(std::string_view name) const;

  // The next record in file order; false after the last one (or on a read
  // failure, with error()).
  bool next();
  uint32_t recno() const { return recno_; }  // from 1
  bool deleted() const { return deleted_; }
  // Text field i of the record just read, CP866, blanks kept.  An empty view
  // for a field that is not text.
  std::string_view text(int i) const;

 private:
  struct Source;
  bool start(const std::string& name);
  bool refuse(const std::string& fault);
  bool read_block(uint64_t at, std::size_t n, std::string& out);
  bool scan_records();

  std::unique_ptr<Source> src_;
  std::string name_, error_;
  uint8_t version_ = 0, code_page_ = 0;
  bool convert_ = false;
  uint32_t count_ = 0;
  int header_length_ = 0, record_length_ = 0;
  std::vector<DbfField> fields_;
  std::vector<int> text_fields_;

  std::string block_;
  uint32_t block_first_ = 0, block_records_ = 0;
  uint32_t recno_ = 0;
  bool deleted_ = false;
  std::string record_;
};

// A Windows-1251 byte as CP866 ("?" where CP866 has no such character).
uint8_t cp1251_to_cp866(uint8_t b);

}  // namespace tq::store
