#include "SqliteStatement.h"

#include "EngineFailure.h"
#include "SqliteEngine.h"
#include "platform/db/DatabaseError.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QUuid>

#include <sqlite3.h>

namespace dc {

namespace {

// The driver's error text: SQLite's message, or the driver's own words when SQLite has none.
[[noreturn]] void failWith(sqlite3* handle, const char* driverText)
{
    // A busy or locked database reads as the lock conflict the operator can simply repeat.
    if (isSqliteLockConflict(sqlite3_extended_errcode(handle)))
        throw DatabaseError(lockTimedOutText());
    const QString server =
        QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(handle))).trimmed();
    throw DatabaseError(server.isEmpty() ? QString::fromLatin1(driverText) : server);
}

// What the driver binds as null: an empty variant, and a null string, byte array, date, time
// or identifier inside one.
bool isDriverNull(const QVariant& value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(value.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(value.constData())->isValid();
    case QMetaType::QDate:
        return !static_cast<const QDate*>(value.constData())->isValid();
    case QMetaType::QTime:
        return !static_cast<const QTime*>(value.constData())->isValid();
    case QMetaType::QUuid:
        return static_cast<const QUuid*>(value.constData())->isNull();
    default:
        return false;
    }
}

// SQLite takes UTF-16 text differently from its UTF-8 form in two cases: a leading byte order
// mark is dropped (or, reversed, turns the text big-endian), and a lone surrogate half is
// copied as it stands. Such texts, and any with surrogates, go in as UTF-16, as the driver
// binds them.
bool needsUtf16(const QString& text)
{
    if (text.isEmpty())
        return false;
    const char16_t first = text.front().unicode();
    if (first == 0xFEFF || first == 0xFFFE)
        return true;
    for (const QChar c : text) {
        if (c.isSurrogate())
            return true;
    }
    return false;
}

// Qt::ISODateWithMs as QDateTime::toString writes it ("2024-03-01T12:34:56.789", "Z" added
// for UTC), without its formatting machinery, which costs as much as the insert of a share.
// Stamps with an offset or a year outside 0..9999 take Qt's own path.
QString isoDateTimeText(const QDateTime& stamp)
{
    const Qt::TimeSpec zone = stamp.timeSpec();
    if (zone != Qt::LocalTime && zone != Qt::UTC)
        return stamp.toString(Qt::ISODateWithMs);
    const QDate date = stamp.date();
    const QTime time = stamp.time();
    const int year = date.year();
    if (year < 0 || year > 9999)
        return stamp.toString(Qt::ISODateWithMs);
    char text[24];
    const auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            text[at + i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
    };
    put(0, year, 4);
    text[4] = '-';
    put(5, date.month(), 2);
    text[7] = '-';
    put(8, date.day(), 2);
    text[10] = 'T';
    put(11, time.hour(), 2);
    text[13] = ':';
    put(14, time.minute(), 2);
    text[16] = ':';
    put(17, time.second(), 2);
    text[19] = '.';
    put(20, time.msec(), 3);
    text[23] = 'Z';
    return QString::fromLatin1(text, zone == Qt::UTC ? 24 : 23);
}

bool isAscii(const unsigned char* text, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        if (text[i] >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QString sqliteDriverText(const QString& positional)
{
    QString result;
    result.reserve(positional.size() * 5 / 4);
    QChar closing;
    int count = 0;
    for (qsizetype i = 0; i < positional.size(); ++i) {
        const QChar c = positional.at(i);
        if (!closing.isNull()) {
            if (c == closing) {
                // "]]" inside brackets is an escaped bracket, not the end.
                if (closing == QLatin1Char(']') && i + 1 < positional.size() &&
                    positional.at(i + 1) == closing) {
                    ++i;
                    result += c;
                } else {
                    closing = QChar();
                }
            }
            result += c;
        } else if (c == QLatin1Char('?')) {
            result += QLatin1Char(':') + QString::number(count++);
        } else {
            if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
                closing = c;
            else if (c == QLatin1Char('['))
                closing = QLatin1Char(']');
            result += c;
        }
    }
    return result;
}

SqliteStatement::SqliteStatement(sqlite3* handle, const QString& positional) : m_handle(handle)
{
    // Prepared from UTF-16 with the terminator counted, as the driver prepares it.
    const QString text = sqliteDriverText(positional);
    const void* tail = nullptr;
    const int rc = sqlite3_prepare16_v2(m_handle, text.constData(),
                                        static_cast<int>((text.size() + 1) * sizeof(QChar)),
                                        &m_statement, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        failWith(m_handle, "Unable to execute statement");
    }
    if (tail && !QString(static_cast<const QChar*>(tail)).trimmed().isEmpty()) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        failWith(m_handle, "Unable to execute multiple statements at a time");
    }
    m_parameterCount = sqlite3_bind_parameter_count(m_statement);
    m_buffers.resize(static_cast<size_t>(m_parameterCount));
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::bind(int position, const QVariant& value)
{
    const int index = position + 1;
    int rc = SQLITE_OK;
    if (isDriverNull(value)) {
        rc = sqlite3_bind_null(m_statement, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::QString:
            bindText(position, *static_cast<const QString*>(value.constData()));
            return;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        case QMetaType::QDateTime:
            bindText(position, isoDateTimeText(*static_cast<const QDateTime*>(value.constData())));
            return;
        case QMetaType::QByteArray: {
            QByteArray& bytes = m_buffers[position];
            bytes = *static_cast<const QByteArray*>(value.constData());
            rc = sqlite3_bind_blob(m_statement, index, bytes.constData(),
                                   static_cast<int>(bytes.size()), SQLITE_STATIC);
            break;
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_statement, index, value.toInt());
            break;
        case QMetaType::UInt:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        case QMetaType::QTime:
            bindText(position, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
            return;
        default:
            bindText(position, value.toString());
            return;
        }
    }
    if (rc != SQLITE_OK)
        failBind();
}

void SqliteStatement::bindText(int position, const QString& text)
{
    // ASCII, nearly every text here, is narrowed into the position's own buffer, which keeps
    // its capacity from run to run.
    QByteArray& utf8 = m_buffers[position];
    const qsizetype size = text.size();
    utf8.resize(size);
    char* out = utf8.data();
    const QChar* in = text.constData();
    qsizetype i = 0;
    while (i < size && in[i].unicode() < 0x80) {
        out[i] = static_cast<char>(in[i].unicode());
        ++i;
    }
    int rc = SQLITE_OK;
    if (i < size && needsUtf16(text)) {
        rc = sqlite3_bind_text16(m_statement, position + 1, text.constData(),
                                 static_cast<int>(size * sizeof(QChar)), SQLITE_TRANSIENT);
    } else {
        if (i < size)
            utf8 = text.toUtf8();
        rc = sqlite3_bind_text(m_statement, position + 1, utf8.constData(),
                               static_cast<int>(utf8.size()), SQLITE_STATIC);
    }
    if (rc != SQLITE_OK)
        failBind();
}

void SqliteStatement::failBind()
{
    const QString server =
        QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(m_handle))).trimmed();
    reset();
    throw DatabaseError(server.isEmpty() ? QStringLiteral("Unable to bind parameters") : server);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The driver asks for the message after the reset for these two, before it otherwise.
    if (rc == SQLITE_ERROR || rc == SQLITE_CONSTRAINT) {
        reset();
        failWith(m_handle, "Unable to fetch row");
    }
    if (isSqliteLockConflict(rc)) {
        reset();
        throw DatabaseError(lockTimedOutText());
    }
    const QString server =
        QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(m_handle))).trimmed();
    reset();
    throw DatabaseError(server.isEmpty() ? QStringLiteral("Unable to fetch row") : server);
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
}

int SqliteStatement::changes() const
{
    return sqlite3_changes(m_handle);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QStringList SqliteStatement::columnNames() const
{
    // The names are read once per preparation: SQLite prepares the text again by itself after
    // a schema change, which may change them, and counts each time it does.
    const int prepared = sqlite3_stmt_status(m_statement, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (prepared == m_namesPreparation)
        return m_columnNames;
    const int count = columnCount();
    QStringList names;
    names.reserve(count);
    for (int c = 0; c < count; ++c) {
        names << QString(reinterpret_cast<const QChar*>(sqlite3_column_name16(m_statement, c)))
                     .remove(QLatin1Char('"'));
    }
    m_columnNames = names;
    m_namesPreparation = prepared;
    return names;
}

QVariantList SqliteStatement::row() const
{
    const int count = columnCount();
    QVariantList values;
    values.reserve(count);
    for (int c = 0; c < count; ++c) {
        // One lookup of the column; the value functions then read it in place.
        sqlite3_value* value = sqlite3_column_value(m_statement, c);
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            values.emplaceBack(static_cast<qlonglong>(sqlite3_value_int64(value)));
            break;
        case SQLITE_FLOAT:
            values.emplaceBack(sqlite3_value_double(value));
            break;
        case SQLITE_NULL:
            values.emplaceBack(QMetaType::fromType<QString>());
            break;
        case SQLITE_BLOB:
            values.emplaceBack(QByteArray(static_cast<const char*>(sqlite3_value_blob(value)),
                                          sqlite3_value_bytes(value)));
            break;
        default: {
            // ASCII reads the same from either form; anything else goes through SQLite's own
            // UTF-16 conversion, as the driver reads it.
            const unsigned char* text = sqlite3_value_text(value);
            const int bytes = sqlite3_value_bytes(value);
            if (isAscii(text, bytes)) {
                values.emplaceBack(QString::fromLatin1(reinterpret_cast<const char*>(text), bytes));
            } else {
                values.emplaceBack(QString(
                    static_cast<const QChar*>(sqlite3_column_text16(m_statement, c)),
                    sqlite3_column_bytes16(m_statement, c) / static_cast<int>(sizeof(QChar))));
            }
            break;
        }
        }
    }
    return values;
}

} // namespace dc
