#include "Statement.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "DriverError.h"
#include "FaultInjection.h"
#include "SqlText.h"
#include "platform/values/ValueReading.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlRecord>

namespace dc {

QString paramTypeName(ParamType type)
{
    switch (type) {
    case ParamType::Text:
        return QStringLiteral("text");
    case ParamType::Float:
        return QStringLiteral("float");
    case ParamType::DateTime:
        return QStringLiteral("datetime");
    }
    return QString();
}

namespace {

// A null that still tells the driver its type (SQL Server wants one for a null parameter).
QVariant typedNull(ParamType type)
{
    switch (type) {
    case ParamType::Float:
        return QVariant(QMetaType::fromType<double>());
    case ParamType::DateTime:
        return QVariant(QMetaType::fromType<QDateTime>());
    case ParamType::Text:
        break;
    }
    return QVariant(QMetaType::fromType<QString>());
}

bool isContainer(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QByteArrayList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QVariantPair:
        return true;
    default:
        return false;
    }
}

} // namespace

Statement::Statement(QString name, StatementKind kind, QStringList lines, QList<ParamDef> params)
    : m_name(std::move(name)), m_kind(kind), m_lines(std::move(lines)), m_params(std::move(params))
{
    parse();
}

Statement::~Statement()
{
    setConnection(nullptr);
}

// Named placeholders become positional ones, parsed once: drivers differ in how (and
// whether) they bind by name, and a name used twice must take its value at both places.
void Statement::parse()
{
    const QString source = text();
    QString out;
    out.reserve(source.size());
    QStringList names;
    qsizetype i = 0;
    while (i < source.size()) {
        const qsizetype opaque = sqltext::skipOpaque(source, i);
        if (opaque >= 0) {
            out += QStringView(source).mid(i, opaque - i);
            i = opaque;
            continue;
        }
        const QChar c = source[i];
        if (c != QLatin1Char(':')) {
            out += c;
            ++i;
            continue;
        }
        const QChar next = i + 1 < source.size() ? source[i + 1] : QChar();
        if (next == QLatin1Char(':')) { // a cast operator, not a parameter
            out += QLatin1String("::");
            i += 2;
            continue;
        }
        qsizetype end = i + 1;
        while (end < source.size() &&
               (source[end].isLetterOrNumber() || source[end] == QLatin1Char('_')))
            ++end;
        if (end == i + 1) {
            out += c;
            ++i;
            continue;
        }
        names << source.mid(i + 1, end - i - 1);
        out += QLatin1Char('?');
        i = end;
    }
    m_positionalText = out;
    m_placeholderNames = names;
}

QString Statement::textFor(SqlDialect dialect) const
{
    return rewriteForDialect(text(), dialect);
}

void Statement::setLines(const QStringList& lines)
{
    m_lines = lines;
    parse();
    releaseQuery();
    for (auto it = m_values.begin(); it != m_values.end();) {
        if (m_placeholderNames.contains(it.key()))
            ++it;
        else
            it = m_values.erase(it);
    }
}

void Statement::setConnection(Connection* connection)
{
    if (connection == m_connection)
        return;
    releaseQuery();
    if (m_connection)
        m_connection->m_statements.removeOne(this);
    m_connection = connection;
    if (m_connection)
        m_connection->m_statements.append(this);
}

void Statement::releaseQuery()
{
    m_query.reset();
    m_preparedGeneration = 0;
}

ParamType Statement::typeOf(const QString& name) const
{
    for (const ParamDef& def : m_params) {
        if (def.name == name)
            return def.type;
    }
    return ParamType::Text;
}

QVariant Statement::convert(const QString& name, const QVariant& value) const
{
    const ParamType type = typeOf(name);
    if (isNullValue(value))
        return typedNull(type);
    if (isContainer(value) || !value.canConvert<QString>()) {
        throw DatabaseError(
            QStringLiteral("parameter %1: a %2 value cannot be bound as %3")
                .arg(name, QString::fromLatin1(value.typeName()), paramTypeName(type)));
    }
    switch (type) {
    case ParamType::Text:
        return *readText(value, Strictness::Lenient);
    case ParamType::Float:
        if (const auto number = readFloat(value, Strictness::Textual))
            return *number;
        throw DatabaseError(
            QStringLiteral("parameter %1: '%2' is not a number").arg(name, value.toString()));
    case ParamType::DateTime:
        if (const auto stamp = readDateTime(value, Strictness::Textual))
            return *stamp;
        throw DatabaseError(QStringLiteral("parameter %1: '%2' is not a date and time")
                                .arg(name, value.toString()));
    }
    return value;
}

void Statement::setParam(const QString& name, const QVariant& value)
{
    if (!m_placeholderNames.contains(name)) {
        throw DatabaseError(QStringLiteral("Statement %1 has no parameter %2").arg(m_name, name));
    }
    m_values.insert(name, convert(name, value));
}

void Statement::clearParams()
{
    m_values.clear();
}

void Statement::requireConnection() const
{
    if (!m_connection || !m_connection->isOpen()) {
        throw DatabaseError(QStringLiteral("Statement %1: the connection is not open").arg(m_name));
    }
}

void Statement::prepare()
{
    if (m_query && m_preparedGeneration == m_connection->generation())
        return;
    releaseQuery();
    const QString sql = rewriteForDialect(m_positionalText, m_connection->dialect());
    auto query = std::make_unique<QSqlQuery>(m_connection->database());
    query->setForwardOnly(true);
    if (!query->prepare(sql))
        throw DatabaseError(driverErrorText(query->lastError()));
    m_query = std::move(query);
    m_preparedGeneration = m_connection->generation();
}

void Statement::run()
{
    requireConnection();
    fault::beforeExecution(m_name.toUtf8().constData());
    prepare();
    for (int i = 0; i < m_placeholderNames.size(); ++i) {
        const QString& name = m_placeholderNames.at(i);
        const auto it = m_values.constFind(name);
        m_query->bindValue(i, it != m_values.cend() ? *it : typedNull(typeOf(name)));
    }
    if (!m_query->exec()) {
        const QString error = driverErrorText(m_query->lastError());
        m_query->finish();
        throw DatabaseError(error);
    }
}

void Statement::execute()
{
    m_rowsAffected = -1;
    run();
    m_rowsAffected = m_query->numRowsAffected();
    m_query->finish();
}

void Statement::open()
{
    close();
    run();
    const QSqlRecord record = m_query->record();
    QStringList columns;
    columns.reserve(record.count());
    for (int c = 0; c < record.count(); ++c)
        columns << record.fieldName(c);
    if (m_connection->dialect() == SqlDialect::Postgres)
        columns = columnNamesAsWritten(columns, m_positionalText);
    QList<QVariantList> rows;
    while (m_query->next()) {
        QVariantList row;
        row.reserve(columns.size());
        for (int c = 0; c < columns.size(); ++c)
            row << m_query->value(c);
        rows << std::move(row);
    }
    // A step can fail half-way (a lock, a function error): that is a failed open.
    const QSqlError error = m_query->lastError();
    // Release the read cursor now: an "open" query must hold no lock.
    m_query->finish();
    if (error.isValid())
        throw DatabaseError(driverErrorText(error));
    m_columns = std::move(columns);
    m_rows = std::move(rows);
    m_cursor = 0;
    m_open = true;
}

void Statement::close()
{
    m_open = false;
    m_cursor = 0;
    m_columns.clear();
    m_rows.clear();
}

bool Statement::eof() const
{
    return !m_open || m_cursor >= m_rows.size();
}

void Statement::first()
{
    m_cursor = 0;
}

void Statement::next()
{
    if (m_cursor < m_rows.size())
        ++m_cursor;
}

int Statement::columnIndex(const QString& column) const
{
    if (!m_open)
        throw DatabaseError(QStringLiteral("Statement %1 is not open").arg(m_name));
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).compare(column, Qt::CaseInsensitive) == 0)
            return c;
    }
    throw DatabaseError(QStringLiteral("Statement %1 has no column %2").arg(m_name, column));
}

// Past the last row the cursor stays on it, as record sets behave; no rows reads as null.
QVariant Statement::fieldValue(const QString& column) const
{
    const int c = columnIndex(column);
    if (m_rows.isEmpty())
        return QVariant();
    const auto row = std::min<qsizetype>(m_cursor, m_rows.size() - 1);
    return m_rows.at(row).at(c);
}

QString Statement::fieldAsString(const QString& column) const
{
    const QVariant v = fieldValue(column);
    return isNullValue(v) ? QString() : *readText(v, Strictness::Lenient);
}

double Statement::fieldAsFloat(const QString& column) const
{
    const QVariant v = fieldValue(column);
    if (isNullValue(v))
        return 0.0;
    if (const auto number = readFloat(v, Strictness::Textual))
        return *number;
    throw DatabaseError(QStringLiteral("Statement %1: field %2 holds '%3', which is not a number")
                            .arg(m_name, column, v.toString()));
}

} // namespace dc
