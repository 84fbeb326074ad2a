// Where the data files of this run live: the SQLite files of the base
// directory (the default), or the tables of one schema of a PostgreSQL
// database shared by every workstation of an office.
//
// TQ_DATABASE holds a libpq connection string ("postgresql://host/db",
// "host=... dbname=...", "service=office"); TQ_SCHEMA names the base's schema,
// by default the base directory's DOS path made a name (schema_of_dos_path).  The password is never given
// here: libpq finds it in ~/.pgpass, PGPASSFILE or the service file.
//
// With a database a data file "<dir>/<name>" is the table "<name>" of the
// schema (its path below the base directory when it lies deeper), with one
// column per field element, the memo, and the sort columns of its keys as
// bytea, so that the key orders are the CP866 byte orders of the SQLite files
// whatever the server's collation.  The schema also holds the table "tq meta"
// of the files' signatures.  The locks of the store become advisory locks of
// the server keyed by the schema and the lock's name.
#pragma once

#include <string>
#include <string_view>

namespace tq::store {

// Chooses the backend for the files opened from now on: an empty conninfo
// goes back to the SQLite files.  Read from TQ_DATABASE / TQ_SCHEMA unless set.
void set_database(std::string conninfo, std::string schema = {});
bool using_database();
const std::string& database_conninfo();
// The schema of a base directory (native path): TQ_SCHEMA, or the one given to
// set_database, or for the base directory of the run (set_database_base) the
// name made of its DOS path, else the name of a base "\<directory's name>".
std::string database_schema(const std::string& base_dir = {});

// The base directory of this run, by its DOS path (CP866) and its native
// path: the files below it live in the schema schema_of_dos_path(dos_path).
void set_database_base(std::string_view dos_path, std::string native_dir);

// The default schema of a base: its DOS path without the drive C: (another
// drive stays as "d:"), in lower case, in UTF-8, its directories joined by
// "_" and a "_" of a name doubled ("\zarplata" is "zarplata", "\firm\zp"
// "firm_zp", "\firm_zp" "firm__zp"), so that two bases have two schemas
// unless a name begins or ends with "_".  A name the server reserves
// ("pg_...") is preceded by "tq "; one longer than the server's 63 bytes
// keeps its beginning and ends in "~" and a hash of the whole.  An empty path
// is "zarplata".
std::string schema_of_dos_path(std::string_view dos_path);

// With a database chosen: connects once to see that the server is there.
// 0, or 93 with libpq's reason in `reason` (never the connection string).
int check_database(std::string& reason);

}  // namespace tq::store
