/*
 * Turns a statement's named-parameter text into a positional one with one value slot per distinct
 * name, converts each bound value to its parameter's declared type, and runs the statement through
 * the connection's engine. parse() runs at construction and again in setLines(); prepare() keeps
 * the engine's prepared form until the connection's generation changes. execute() and open() first
 * read the answers still pending from send(), then run(), which calls the process-wide observer,
 * prepares and binds every placeholder from its slot. open() buffers all rows, and the field
 * readers read that buffer through a cursor held at the last row.
 */
#include "Statement.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "SqlText.h"
#include "StatementObserver.h"
#include "engine/DatabaseEngine.h"
#include "platform/values/ValueReading.h"

#include <QDateTime>

#include <atomic>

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
    // Reached only for a value outside the enumerators, which gets an empty name.
    return QString();
}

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
    // Text, and any value outside the enumerators, gets a null string.
    return QVariant(QMetaType::fromType<QString>());
}

namespace {

// One pointer for the whole process, read on every run(); atomic so that setting it while another
// thread runs statements does not race, and relaxed because nothing else is ordered by it.
std::atomic<StatementObserver> observer{nullptr};

// convert() refuses these whatever canConvert<QString>() says, so a list is never bound as its
// text.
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
    : m_name(std::move(name)), m_kind(kind), m_lines(std::move(lines)), m_params(std::move(params)),
      m_observedName(m_name.toUtf8())
{
    // The slot tables must exist before setParam, which looks names up in them.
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
        // Literals, quoted names and comments are copied whole, so the colon in 'a:b' or in a "--
        // :x" comment is never taken as a parameter.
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
        // A colon not followed by a letter, digit or underscore, as in "a : b", stays as written.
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
    m_slotNames.clear();
    m_placeholderSlots.clear();
    m_placeholderTypes.clear();
    // Example: "A = :id OR B = :id AND C = :n" gives names [id, id, n], slot names [id, n] and
    // placeholder slots [0, 0, 1], so setting id once fills both places.
    for (const QString& name : std::as_const(m_placeholderNames)) {
        m_placeholderTypes << typeOf(name);
        qsizetype slot = m_slotNames.indexOf(name);
        if (slot < 0) {
            slot = m_slotNames.size();
            m_slotNames << name;
        }
        m_placeholderSlots << static_cast<int>(slot);
    }
    // Every parse leaves all slots unset; setLines puts back the values of names that survive.
    m_slotValues = QList<QVariant>(m_slotNames.size());
}

// Returns -1 for a name the text does not hold; setParam turns that into an error and setLines
// drops its value.
int Statement::slotOf(const QString& name) const
{
    for (qsizetype i = 0; i < m_slotNames.size(); ++i) {
        if (m_slotNames.at(i) == name)
            return static_cast<int>(i);
    }
    return -1;
}

QString Statement::textFor(SqlDialect dialect) const
{
    return rewriteForDialect(text(), dialect);
}

void Statement::setLines(const QStringList& lines)
{
    // Values of the names the new text still holds carry over.
    const QStringList names = m_slotNames;
    const QList<QVariant> values = m_slotValues;
    m_lines = lines;
    parse();
    // The prepared form holds the old text, so the next run must prepare again.
    releaseQuery();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const int slot = slotOf(names.at(i));
        if (slot >= 0)
            m_slotValues[slot] = values.at(i);
    }
}

void Statement::setConnection(Connection* connection)
{
    if (connection == m_connection)
        return;
    // The prepared form lives on the old connection's engine, so it goes before the statement
    // leaves that connection; the destructor passes nullptr to leave its list.
    releaseQuery();
    if (m_connection)
        m_connection->m_statements.removeOne(this);
    m_connection = connection;
    if (m_connection)
        m_connection->m_statements.append(this);
}

void Statement::releaseQuery()
{
    m_prepared.reset();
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
    // Nearly every value is a text for a text or a number for a number, kept as it is.
    if ((type == ParamType::Text && value.typeId() == QMetaType::QString) ||
        (type == ParamType::Float && value.typeId() == QMetaType::Double))
        return value;
    // Tested after the fast path, so a null of any type becomes a null of the declared type.
    if (isNullValue(value))
        return typedNull(type);
    if (isContainer(value) || !value.canConvert<QString>()) {
        throw DatabaseError(
            QStringLiteral("parâmetro %1: um valor %2 não pode ser ligado como %3")
                .arg(name, QString::fromLatin1(value.typeName()), paramTypeName(type)));
    }
    switch (type) {
    case ParamType::Text:
        return *readText(value, Strictness::Lenient);
    case ParamType::Float:
        if (const auto number = readFloat(value, Strictness::Textual))
            return *number;
        throw DatabaseError(
            QStringLiteral("parâmetro %1: '%2' não é um número").arg(name, value.toString()));
    case ParamType::DateTime:
        if (const auto stamp = readDateTime(value, Strictness::Textual))
            return *stamp;
        throw DatabaseError(
            QStringLiteral("parâmetro %1: '%2' não é uma data e hora").arg(name, value.toString()));
    }
    return value;
}

void Statement::setParam(const QString& name, const QVariant& value)
{
    const int slot = slotOf(name);
    if (slot < 0) {
        throw DatabaseError(
            QStringLiteral("O comando %1 não tem o parâmetro %2").arg(m_name, name));
    }
    m_slotValues[slot] = convert(name, value);
}

void Statement::clearParams()
{
    m_slotValues.fill(QVariant());
}

void Statement::requireConnection() const
{
    if (!m_connection || !m_connection->isOpen()) {
        throw DatabaseError(QStringLiteral("Comando %1: a conexão não está aberta").arg(m_name));
    }
}

void Statement::prepare()
{
    // A prepared form from an earlier opening of the connection has a stale generation and is
    // rebuilt; callers check the connection first through requireConnection.
    if (m_prepared && m_preparedGeneration == m_connection->generation())
        return;
    releaseQuery();
    m_unfinished = 0; // their answers went with the old connection
    m_prepared = m_connection->engine()->prepare(m_positionalText, m_placeholderTypes);
    m_preparedGeneration = m_connection->generation();
}

void Statement::run()
{
    requireConnection();
    // Loaded once into a local, so clearing the observer between the test and the call cannot make
    // this call a null pointer.
    if (const StatementObserver observe = observer.load(std::memory_order_relaxed))
        observe(m_observedName.constData());
    prepare();
    // An unset value is an invalid variant: the engine binds it as a null of the slot's type.
    for (int i = 0; i < m_placeholderSlots.size(); ++i)
        m_prepared->bind(i, m_slotValues.at(m_placeholderSlots.at(i)), m_placeholderTypes.at(i));
    m_prepared->send();
}

void Statement::execute()
{
    // Answers of earlier send() calls on the same prepared form are read first, so the changes
    // collected next belong to this run.
    discardSent();
    // Stays -1 when run() throws.
    m_rowsAffected = -1;
    run();
    m_rowsAffected = m_prepared->collectChanges();
}

void Statement::send()
{
    requireConnection();
    const DatabaseEngine* engine = m_connection->engine();
    // Without sending ahead the answer is read at once and nothing is left pending.
    if (!engine || !engine->sendsAhead()) {
        execute();
        return;
    }
    m_rowsAffected = -1;
    run();
    ++m_unfinished;
}

void Statement::finishSent()
{
    // Nothing pending, as always on engines that do not send ahead: rowsAffected keeps its value.
    if (m_unfinished == 0)
        return;
    // Counted as read before collecting, so a failing answer is not read a second time.
    --m_unfinished;
    m_rowsAffected = m_prepared->collectChanges();
}

void Statement::discardSent()
{
    // Once the prepared form is released its answers went with it, so the counter is simply
    // zeroed.
    while (m_unfinished > 0 && m_prepared) {
        --m_unfinished;
        try {
            m_prepared->collectChanges();
        } catch (const DatabaseError&) {
            // Reported where the caller finished the first of them, or not wanted any more.
        }
    }
    m_unfinished = 0;
}

void Statement::open()
{
    discardSent();
    // Closed before running, so if run() or collectRows() throws the statement is left closed with
    // no rows; rows go into locals and are moved in only after both succeed.
    close();
    run();
    QStringList columns;
    QList<QVariantList> rows;
    m_prepared->collectRows(columns, rows);
    m_columns = std::move(columns);
    m_rows = std::move(rows);
    m_cursor = 0;
    m_open = true;
}

void setStatementObserver(StatementObserver observe)
{
    observer.store(observe, std::memory_order_relaxed);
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
    // A closed statement is always at end, whatever its cursor.
    return !m_open || m_cursor >= m_rows.size();
}

void Statement::first()
{
    m_cursor = 0;
}

void Statement::next()
{
    // The cursor stops one past the last row, which makes eof() true; fieldValue still reads the
    // last row there.
    if (m_cursor < m_rows.size())
        ++m_cursor;
}

int Statement::columnIndex(const QString& column) const
{
    // Asked of a closed statement, this throws even before any column is looked at.
    if (!m_open)
        throw DatabaseError(QStringLiteral("O comando %1 não está aberto").arg(m_name));
    // Case folds one unit into one here, so only names of the same length can match, and
    // comparing lengths first spares the folding for most columns.
    for (int c = 0; c < m_columns.size(); ++c) {
        const QString& name = m_columns.at(c);
        if (name.size() == column.size() && name.compare(column, Qt::CaseInsensitive) == 0)
            return c;
    }
    throw DatabaseError(QStringLiteral("O comando %1 não tem a coluna %2").arg(m_name, column));
}

// Past the last row the cursor stays on it, as record sets behave; no rows reads as null.
QVariant Statement::fieldValue(const QString& column) const
{
    const int c = columnIndex(column);
    if (m_rows.isEmpty())
        return QVariant();
    // Example: with 3 rows and the cursor at 3 after the last next(), row 2 is read.
    const auto row = std::min<qsizetype>(m_cursor, m_rows.size() - 1);
    return m_rows.at(row).at(c);
}

QString Statement::fieldAsString(const QString& column) const
{
    const QVariant v = fieldValue(column);
    // Null reads as an empty string.
    return isNullValue(v) ? QString() : *readText(v, Strictness::Lenient);
}

double Statement::fieldAsFloat(const QString& column) const
{
    const QVariant v = fieldValue(column);
    // Null reads as 0.0; any other value readFloat does not accept throws.
    if (isNullValue(v))
        return 0.0;
    if (const auto number = readFloat(v, Strictness::Textual))
        return *number;
    throw DatabaseError(QStringLiteral("Statement %1: field %2 holds '%3', which is not a number")
                            .arg(m_name, column, v.toString()));
}

} // namespace dc
