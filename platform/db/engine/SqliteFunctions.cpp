/*
 * Registers two SQL functions on an SQLite handle so that SQL Server-style texts run there: a
 * three-argument ROUND that rounds or truncates through the Decimal helpers, and CHARINDEX that
 * counts UTF-8 characters rather than bytes. Both answer null when any argument is null.
 */
#include "SqliteEngine.h"
#include "platform/db/DatabaseError.h"
#include "platform/values/Decimal.h"

#include <sqlite3.h>

#include <algorithm>
#include <string_view>

namespace dc {

namespace {

void sqlRound(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    for (int k = 0; k < argc; ++k) {
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    const double value = sqlite3_value_double(argv[0]);
    // Places outside ±308 are clamped, so 1000 reads as 308.
    const int places = std::clamp(sqlite3_value_int(argv[1]), -308, 308);
    // Compared as a double, so a flag of 0.5 also truncates.
    const bool truncate = sqlite3_value_double(argv[2]) != 0.0;
    sqlite3_result_double(context, truncate ? truncateDecimalValue(value, places)
                                            : roundDecimalValue(value, places));
}

// Characters, not bytes: SQL Server positions count characters.
sqlite3_int64 utf8Length(std::string_view text)
{
    // Counts every byte that is not a continuation byte (10xxxxxx), so the two bytes of "é" count
    // as one.
    return std::count_if(text.begin(), text.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// Returns the byte offset after skipping that many characters, or the end if the text is shorter:
// for "aéb" and 2 it returns 3.
size_t utf8Offset(std::string_view text, sqlite3_int64 characters)
{
    size_t i = 0;
    while (i < text.size() && characters > 0) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
        --characters;
    }
    return i;
}

void sqlCharIndex(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    for (int k = 0; k < argc; ++k) {
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    const auto* needleText = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string_view needle(needleText ? needleText : "", sqlite3_value_bytes(argv[0]));
    const auto* haystackText = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const std::string_view haystack(haystackText ? haystackText : "", sqlite3_value_bytes(argv[1]));
    // A null pointer for a non-null value means SQLite could not convert it to text.
    if (!needleText || !haystackText) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const sqlite3_int64 start = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
    // A start of 1 or less, including 0 and negatives, searches from the first character.
    const size_t from = start > 1 ? utf8Offset(haystack, start - 1) : 0;
    // An empty needle gives 0. Finding "b" in "aéb" at byte 3 gives 2 characters before it, plus
    // 1: position 3.
    const size_t found = needle.empty() ? std::string_view::npos : haystack.find(needle, from);
    sqlite3_result_int64(
        context, found == std::string_view::npos ? 0 : utf8Length(haystack.substr(0, found)) + 1);
}

void createFunction(sqlite3* handle, const char* name, int argc,
                    void (*function)(sqlite3_context*, int, sqlite3_value**))
{
    const int rc =
        sqlite3_create_function_v2(handle, name, argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   function, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(handle)));
}

} // namespace

void registerSqliteFunctions(sqlite3* handle)
{
    if (!handle)
        throw DatabaseError(QStringLiteral("Não há conexão SQLite onde registrar as funções"));
    // Only the 3-argument ROUND: SQLite keeps its own 1- and 2-argument forms.
    createFunction(handle, "ROUND", 3, sqlRound);
    // Both arities share one function, which reads argc to choose.
    createFunction(handle, "CHARINDEX", 2, sqlCharIndex);
    createFunction(handle, "CHARINDEX", 3, sqlCharIndex);
}

} // namespace dc
