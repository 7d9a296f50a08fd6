// The SQL Server to SQLite rewrite and the functions it relies on: any text rewrites without
// fault, a text with nothing to rewrite stays as it is, and ROUND(x, d, f) and CHARINDEX take
// any values.

#include "FuzzCheck.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/engine/SqliteEngine.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// One in-memory SQLite database is opened on the first call and reused by every later input. The
// program's SQL functions are registered on it, so the three-argument ROUND and CHARINDEX in the
// statement below resolve.
sqlite3* database()
{
    static sqlite3* handle = [] {
        sqlite3* h = nullptr;
        sqlite3_open(":memory:", &h);
        dc::registerSqliteFunctions(h);
        return h;
    }();
    return handle;
}

void runFunctions(const uint8_t* data, size_t size, const QByteArray& text)
{
    // The statement is prepared once. Each input binds all five parameters again and resets the
    // statement afterwards, so no binding from an earlier input carries over.
    static sqlite3_stmt* statement = [] {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(database(),
                           "SELECT ROUND(?1, ?2, ?3), ROUND(?1, ?2, 0), CHARINDEX(?4, ?5), "
                           "CHARINDEX(?4, ?5, ?2)",
                           -1, &s, nullptr);
        return s;
    }();
    // An input shorter than one double leaves value at 0, and one shorter than a double plus an
    // int64 leaves places at 0. With 12 bytes on a platform with 8-byte doubles, value takes bytes
    // 0–7 and places stays 0.
    double value = 0;
    int64_t places = 0;
    if (size >= sizeof value)
        std::memcpy(&value, data, sizeof value);
    if (size >= sizeof value + sizeof places)
        std::memcpy(&places, data + sizeof value, sizeof places);
    // The text is cut in two: the first half binds as ?4 and the rest as ?5. A 7-byte text gives 3
    // and 4 bytes.
    const int half = static_cast<int>(text.size() / 2);
    sqlite3_bind_double(statement, 1, value);
    sqlite3_bind_int64(statement, 2, places);
    // The third argument of ROUND is 1 for an even-sized input and 0 for an odd one, so both
    // settings get exercised.
    sqlite3_bind_int(statement, 3, size % 2 == 0 ? 1 : 0);
    sqlite3_bind_text(statement, 4, text.constData(), half, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 5, text.constData() + half, static_cast<int>(text.size()) - half,
                      SQLITE_TRANSIENT);
    // Rows are stepped through only so the functions run; their results are never read.
    while (sqlite3_step(statement) == SQLITE_ROW) {
    }
    sqlite3_reset(statement);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);
    const QString rewritten = dc::rewriteForDialect(text, dc::SqlDialect::Sqlite);
    // Rewriting for MsSql must hand back the text unchanged.
    DC_FUZZ_CHECK(dc::rewriteForDialect(text, dc::SqlDialect::MsSql) == text);
    // For SQLite the check expects a text with neither "isnull" nor "convert", in any case, to
    // come back unchanged.
    if (!text.contains(QLatin1String("isnull"), Qt::CaseInsensitive) &&
        !text.contains(QLatin1String("convert"), Qt::CaseInsensitive))
        DC_FUZZ_CHECK(rewritten == text);
    // A DatabaseError from the Postgres rewrite counts as an accepted refusal. Any other exception
    // escapes the fuzzer.
    try {
        (void)dc::rewriteForDialect(text, dc::SqlDialect::Postgres);
    } catch (const dc::DatabaseError&) {
    }
    // The raw bytes go to the functions, not the UTF-8 decoded text, so invalid sequences reach
    // SQLite as well.
    runFunctions(data, size, bytes);
    return 0;
}
